/*
 * Tests the XML text helpers: reading element content and attributes, escaping and unescaping,
 * cutting elements out of a text, and searching long texts. XMLElementWalker, XMLElementScan and
 * XMLTagIndex are each checked against a plainer reader of the same text: FindInText against
 * indexOf, the scan against the walker, the tag index against GetXMLContent and QString::contains.
 * The random tests use a linear congruential generator with a fixed seed, so every run builds the
 * same texts and a failure repeats.
 */
#include "model/xml/TextSearch.h"
#include "model/xml/XMLElementScan.h"
#include "model/xml/XMLElementWalker.h"
#include "model/xml/XMLTagIndex.h"
#include "model/xml/basXML.h"
#include "platform/PooledWork.h"

#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <vector>

using namespace basXML;

namespace {
// Literals go through UTF-8, so characters such as ß, é and € reach the QString intact.
QString S(const char* text) { return QString::fromUtf8(text); }
} // namespace

TEST(GetXMLValue, NestedBareElementsStayInsideTheContent)
{
    // Nesting is counted: the inner start tag raises the depth to two and its end tag lowers it,
    // so only the outer end tag ends the content. An unbalanced element, as on the last line,
    // gives a null QString.
    EXPECT_EQ(GetXMLValue(S("<answer>1<answer>2</answer>3</answer>"), S("answer")), S("1<answer>2</answer>3"));
    EXPECT_EQ(GetXMLValue(S("<a>1<a>2</a>3</a><a>4</a>"), S("a")), S("1<a>2</a>3")); // the sibling stays out
    EXPECT_EQ(GetXMLValue(S("<a>1<a>2</a>3"), S("a")), QString());
}

TEST(GetXMLValue, StartTagsWithAttributesAndPrefixSharingNames)
{
    EXPECT_EQ(GetXMLValue(S("<link nodeguidref='01AB'><weight>0.7</weight></link>"), S("link")), S("<weight>0.7</weight>"));
    // A self-closing tag has no content of its own, but a later end tag makes the text after it
    // the content, as the next line expects.
    EXPECT_EQ(GetXMLValue(S("x<link nodeguidref='01AB'/>y"), S("link")), QString());
    EXPECT_EQ(GetXMLValue(S("<link nodeguidref='01AB'/>between</link>"), S("link")), S("between"));
    // A name is not matched as the prefix of a longer name, and matching is case-sensitive, unlike
    // attribute names.
    EXPECT_EQ(GetXMLValue(S("<weightaffirm>0.9</weightaffirm>"), S("weight")), QString());
    EXPECT_EQ(GetXMLValue(S("<weightaffirm>0.9</weightaffirm><weight>0.4</weight>"), S("weight")), S("0.4"));
    EXPECT_EQ(GetXMLValue(S("<Weight>0.4</Weight>"), S("weight")), QString());
}

TEST(GetXMLValue, UndoesOneLevelOfTheTextForm)
{
    // Only one level of entities is undone, and both "\r\n" and "\n" become "\r". GetXMLContent
    // returns the raw text with nothing undone.
    EXPECT_EQ(GetXMLValue(S("<s>&amp;lt;</s>"), S("s")), S("&lt;"));
    EXPECT_EQ(GetXMLValue(S("<s>1\r\n2\n3</s>"), S("s")), S("1\r2\r3"));
    EXPECT_EQ(GetXMLContent(S("<s>&amp;lt;</s>"), S("s")).toString(), S("&amp;lt;"));

    // A value read as a view is the text itself only where there is nothing to undo.
    const QString text = S("<e>&amp;H10</e><n>1\r\n2\n3</n><r>1\r2</r>");
    const XMLTagIndex index(text);
    QString storage;
    // storage receives the value only when something has to be undone. The last check shows that
    // otherwise the view points straight into text.
    EXPECT_EQ(index.value(u"e", storage), S("&H10"));
    EXPECT_EQ(index.value(u"n", storage), S("1\r2\r3"));
    EXPECT_EQ(index.value(u"r", storage).data(), text.constData() + text.indexOf(u"1\r2"));
}

TEST(FindInText, ALongTextSearchedInPartsFindsTheFirstOccurrenceAsIndexOfDoes)
{
    const QString end = S("</kelvanenetwork>");
    // kMillion is 2^20 = 1,048,576. The first occurrence at kMillion-3 runs across the first
    // boundary of 2^20, and the one at 3*kMillion-5 runs across the third.
    constexpr qsizetype kMillion = qsizetype(1) << 20;
    QString text(40 * kMillion, u'x');
    // Occurrences across the ends of the stretches searched apart, and more further on.
    for (const qsizetype at : {kMillion - 3, 3 * kMillion - 5, 20 * kMillion + 3, 35 * kMillion - 1})
        text.replace(at, end.size(), end);
    // Some starts fall just past an occurrence and must skip to the next one. From kMillion-2 the
    // answer is 3*kMillion-5. From 35*kMillion, inside the last occurrence, and from 39*kMillion,
    // the answer is -1.
    for (const qsizetype from : {qsizetype(0), qsizetype(1), kMillion - 2, kMillion, 3 * kMillion - 4, 21 * kMillion,
                                 35 * kMillion, 39 * kMillion})
        EXPECT_EQ(FindInText(text, end, from), QStringView(text).indexOf(end, from)) << from;
    EXPECT_EQ(FindInText(text, u"</kelvanedocument>"), -1);
}

TEST(ExtractXMLElement, CutsTheFirstElementAndKeepsWhatFollows)
{
    QString text = S("junk<node nodeguid='1'><nodename/></node>tail");
    // The element and everything before it are removed from text, so only what follows remains.
    EXPECT_EQ(ExtractXMLElement(text, S("node")), S("<node nodeguid='1'><nodename/></node>"));
    EXPECT_EQ(text, S("tail"));

    // A start tag with attributes is looked for first; an earlier bare element goes with the prefix.
    text = S("<node>bare</node><node nodeguid='2'>x</node>rest");
    EXPECT_EQ(ExtractXMLElement(text, S("node")), S("<node nodeguid='2'>x</node>"));
    EXPECT_EQ(text, S("rest"));

    text = S("<nodename>a</nodename><node nodeguid='3'>unclosed");
    // The end tag is missing, so nothing is returned and text stays unchanged. "<nodename>" is not
    // mistaken for a start of "node".
    EXPECT_EQ(ExtractXMLElement(text, S("node")), QString());
    EXPECT_EQ(text, S("<nodename>a</nodename><node nodeguid='3'>unclosed"));

    const QString many = S("<network a='1'/><node nodeguid='1'>a</node><node nodeguid='2'>b</node><node>c</node>end");
    // The walker leaves the text alone and returns views in document order, bare elements
    // included. After the last one, position() points just past it, so mid() gives "end".
    XMLElementWalker walker(many, S("node"));
    EXPECT_EQ(walker.next().toString(), S("<node nodeguid='1'>a</node>"));
    EXPECT_EQ(walker.next().toString(), S("<node nodeguid='2'>b</node>"));
    EXPECT_EQ(walker.next().toString(), S("<node>c</node>"));
    EXPECT_TRUE(walker.next().isEmpty());
    EXPECT_EQ(many.mid(walker.position()), S("end"));
}

TEST(XMLElementScan, FindsWhatTheWalkerFindsWhetherOrNotAThreadSearchesAhead)
{
    QString text = S("<network/>");
    // The text has 30000 elements, so the scan has a long stretch it can search ahead.
    for (int i = 0; i < 30000; ++i)
        text += S("<node nodeguid='%1'><nodename>a name of some length</nodename></node>\r\n").arg(i);
    text += S("end");
    std::vector<QStringView> expected;
    XMLElementWalker walker(text, S("node"));
    for (QStringView element = walker.next(); !element.isEmpty(); element = walker.next())
        expected.push_back(element);

    const auto scanned = [&] {
        XMLElementScan scan(text, S("node"));
        std::vector<QStringView> found;
        // take(1000) returns batches until it returns an empty one.
        for (auto taken = scan.take(1000); !taken.empty(); taken = scan.take(1000))
            found.insert(found.end(), taken.begin(), taken.end());
        // The scan has to stop at the same position as the walker.
        EXPECT_EQ(scan.position(), walker.position());
        return found;
    };
    EXPECT_EQ(scanned(), expected);
    // Every thread of the program is held by other work meanwhile: the reader searches.
    std::latch release(1);
    // Each processor's share of pooled work blocks on the latch, so the second scan runs while
    // every worker is occupied. The count_down comes before holding goes out of scope, so the
    // waiting tasks can return.
    std::vector<std::unique_ptr<platform::PooledWork>> holding;
    for (std::size_t i = 0; i < platform::processorCount(); ++i)
        holding.push_back(std::make_unique<platform::PooledWork>([&] { release.wait(); }));
    EXPECT_EQ(scanned(), expected);
    release.count_down();
}

TEST(GetXMLAttribute, AnyQuotingAndLetterCase)
{
    // Attribute names match in any letter case, with single, double or no quotes.
    EXPECT_EQ(GetXMLAttribute(S("<control type='Fuzzy'>"), S("control"), S("TYPE")), S("Fuzzy"));
    EXPECT_EQ(GetXMLAttribute(S("<control type=\"Fuzzy\">"), S("control"), S("type")), S("Fuzzy"));
    EXPECT_EQ(GetXMLAttribute(S("<control type=Fuzzy>"), S("control"), S("type")), S("Fuzzy"));
    EXPECT_EQ(GetXMLAttribute(S("<font face='MS Sans Serif' size='10'/>"), S("font"), S("face")), S("MS Sans Serif"));
    // An unquoted value runs on to the next space or '>', so here it takes the slash as well.
    EXPECT_EQ(GetXMLAttribute(S("<font face='A' size=10/>"), S("font"), S("size")), S("10/"));
    // When a name appears twice, the last occurrence wins.
    EXPECT_EQ(GetXMLAttribute(S("<x a='1' A='2'>"), S("x"), S("a")), S("2"));
    EXPECT_EQ(GetXMLAttribute(S("<x a='&lt;&apos;&quote;&amp;'>"), S("x"), S("a")), S("<'\"&"));
    // A start tag with no closing '>' gives a null QString.
    EXPECT_EQ(GetXMLAttribute(S("<x a='1'"), S("x"), S("a")), QString());
}

TEST(Escaping, AttributeFormUsesTheQuoteEntityWithAnE)
{
    // A double quote is written as the five-letter entity "&quote;". Unescaping undoes one level
    // only, as the third line shows.
    EXPECT_EQ(EscapeXMLAttribute(S("a&b<c>d'e\"f")), S("a&amp;b&lt;c&gt;d&apos;e&quote;f"));
    EXPECT_EQ(UnescapeXMLAttribute(S("a&amp;b&lt;c&gt;d&apos;e&quote;f")), S("a&b<c>d'e\"f"));
    EXPECT_EQ(UnescapeXMLAttribute(S("&amp;quote;")), S("&quote;"));
}

TEST(Escaping, TextFormKeepsAccentsAndDropsControlCharacters)
{
    // "\r\n" and a lone "\r" both become "\n". Tabs and non-ASCII characters are kept.
    EXPECT_EQ(EscapeXMLText(S("a\tb\u00e9\r\nc\rd \u20ac")), S("a\tb\u00e9\nc\nd \u20ac"));
    EXPECT_EQ(EscapeXMLText(S("x\x01y\x7Fz") + QChar(0x85) + QChar(20)), S("xyz") + QChar(20));
    EXPECT_EQ(EscapeXMLText(S("1 < 2 & 3 > 'q' \"d\"")), S("1 &lt; 2 &amp; 3 &gt; 'q' \"d\""));
    // In the text form "&apos;" stays as it is, "\n" becomes "\r", and "&amp;amp;" loses one
    // level.
    EXPECT_EQ(UnescapeXMLText(S("&lt;A&gt;&amp;amp;&apos;\n")), S("<A>&amp;&apos;\r"));
    const QString longText(40000, u'x');
    // A long text with nothing to escape comes back equal.
    EXPECT_EQ(EscapeXMLText(longText), longText);
}

TEST(SplitQuoted, KeepsDelimitersInsideEitherQuote)
{
    // Two separators side by side produce an empty piece between them.
    EXPECT_EQ(SplitQuoted(S("a='1'  b='2'"), u' '), (QStringList {S("a='1'"), QString(), S("b='2'")}));
    EXPECT_EQ(SplitQuoted(S("f='MS Sans' x=\"a b\""), u' '), (QStringList {S("f='MS Sans'"), S("x=\"a b\"")}));
    // SplitAttributes skips the empty piece, and 'it''s' joins its quoted parts into "its".
    const auto attributes = SplitAttributes(S(" face='Times New Roman'  x='it''s'"));
    ASSERT_EQ(attributes.size(), 2);
    EXPECT_EQ(attributes[0].name, S("face"));
    EXPECT_EQ(attributes[0].value, S("Times New Roman"));
    EXPECT_EQ(attributes[1].value, S("its"));
}

TEST(GetXMLAttribute, ReadsWhatSplitAttributesReadsOnRandomStartTags)
{
    // The attribute of a start tag is the last piece whose name matches, as the attribute list
    // reads them: random tags of quotes, separators, letter cases and line breaks.
    const QString alphabet = S("aAbB=='\" \" \r\n{ß&;lt") + QChar(0x2026);
    // The generator uses bits 16 and up of the state, because the low bits of this generator
    // repeat quickly.
    std::uint32_t state = 7;
    const auto next = [&](int below) {
        state = state * 1103515245u + 12345u;
        return int((state >> 16) % std::uint32_t(below));
    };
    for (int round = 0; round < 3000; ++round) {
        QString attributes;
        for (int i = next(24); i > 0; --i)
            attributes += alphabet[next(int(alphabet.size()))];
        const QString text = S("<x") + attributes + S(">rest");
        for (const QString name : {S("a"), S("B"), S("ab"), S("ß"), S("SS")}) {
            QString expected;
            // The expected value comes from SplitAttributes: the last attribute whose upper-cased
            // name matches, unescaped. It is empty when the tag has no '>'.
            const qsizetype close = text.indexOf(u'>', 3);
            if (close >= 0) {
                for (const Attribute& attribute : SplitAttributes(QStringView(text).mid(3, close - 3))) {
                    // toUpper turns "ß" into "SS", so those two names are expected to find the
                    // same attribute.
                    if (attribute.name.toUpper() == name.toUpper())
                        expected = UnescapeXMLAttribute(attribute.value);
                }
            }
            ASSERT_EQ(GetXMLAttribute(text, S("x"), name), expected) << qPrintable(text);
        }
    }
}

TEST(XMLTagIndex, FindsWhatTheTextSearchesFindOnRandomTexts)
{
    // Random texts of tags, prefixes of tags, end tags, nesting, attributes and stray
    // characters: the index gives the same piece of the text for every name.
    const QStringList pieces {S("<a>"), S("</a>"), S("<ab>"), S("</ab>"), S("<a "), S("<a x='>'>"), S("<b>"),
                              S("</b>"), S("<"), S(">"), S(" "), S("/"), S("x"), S("<<a>"), S("</a"), S("a>")};
    std::uint32_t state = 3;
    const auto next = [&](int below) {
        state = state * 1103515245u + 12345u;
        return int((state >> 16) % std::uint32_t(below));
    };
    for (int round = 0; round < 20000; ++round) {
        QString text;
        for (int i = next(14); i > 0; --i)
            text += pieces[next(int(pieces.size()))];
        const XMLTagIndex index(text);
        // The empty name and a name containing a space are edge cases the index has to answer as
        // the text searches do.
        for (const QString tag : {S("a"), S("ab"), S("b"), S("c"), S("a b"), S("")}) {
            const QStringView expected = GetXMLContent(text, tag);
            const QStringView actual = index.content(tag);
            ASSERT_EQ(actual.toString(), expected.toString()) << qPrintable(text) << " / " << qPrintable(tag);
            // The same position in the text is required, not just equal text.
            ASSERT_EQ(actual.data(), expected.data()) << qPrintable(text) << " / " << qPrintable(tag);
            // contains(tag) means "<tag>" appears, contains(tag, ' ') means "<tag " appears, and
            // containsPrefix means "<tag" appears anywhere.
            ASSERT_EQ(index.contains(tag), text.contains(u'<' + tag + u'>')) << qPrintable(text);
            ASSERT_EQ(index.contains(tag, u' '), text.contains(u'<' + tag + u' ')) << qPrintable(text);
            ASSERT_EQ(index.containsPrefix(tag), text.contains(u'<' + tag)) << qPrintable(text);
        }
        // The pieces from "<a" to the first "</a>" after it, each with the tags of the piece alone.
        qsizetype from = 0;
        // Each piece starts at the next "<a", which also matches "<ab" and "<a ", and ends at the
        // first "</a>" after it, with no nesting counted. The +4 is the length of "</a>".
        for (const XMLTags& piece : index.elements(u"a")) {
            const qsizetype open = text.indexOf(u"<a", from);
            from = text.indexOf(u"</a>", open) + 4;
            ASSERT_EQ(piece.text().toString(), text.mid(open, from - open)) << qPrintable(text);
            ASSERT_EQ(piece.text().data(), text.constData() + open);
            // Lookups within a piece must match an index built from the piece alone, so no tag
            // outside the piece counts.
            const XMLTagIndex alone(piece.text());
            for (const QString tag : {S("a"), S("ab"), S("b"), S("")}) {
                ASSERT_EQ(piece.content(tag).data(), alone.content(tag).data()) << qPrintable(text) << " / " << qPrintable(tag);
                ASSERT_EQ(piece.content(tag).size(), alone.content(tag).size()) << qPrintable(text) << " / " << qPrintable(tag);
                ASSERT_EQ(piece.contains(tag, u' '), alone.contains(tag, u' ')) << qPrintable(text);
            }
        }
        // After the last piece, no "<a" is followed by a closing "</a>".
        const qsizetype open = text.indexOf(u"<a", from);
        ASSERT_TRUE(open < 0 || text.indexOf(u"</a>", open) < 0) << qPrintable(text);
    }
}
