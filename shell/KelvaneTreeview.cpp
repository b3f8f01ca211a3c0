/*
 * Shows a report of the open knowledge base as a tree that is filled in as lines are opened, and
 * prints it. DrawReport makes the root line and one line for each top-level report item. A line
 * with sub-items or a justification gets an expand arrow and is kept in m_unopened until it is
 * first expanded; openLine then makes its children through DrawReportItem. m_nodes maps each
 * unique key to its tree item, and a child's key begins with its parent's key. PrintTree estimates
 * the size of the fully opened tree with SizeBelow, refuses one that is too large, opens every
 * line, then prints the tree page by page with a timestamp, the logo and a page footer.
 */
#include "shell/KelvaneTreeview.h"

#include "answercontrols/Twips.h"
#include "model/AbstractKnowledgeBase.h"
#include "model/AbstractNetwork.h"
#include "model/ErrorTrap.h"
#include "model/Report.h"
#include "model/ReportItem.h"
#include "model/RequireObject.h"
#include "model/basGlobal.h"
#include "platform/Clock.h"
#include "platform/Printer.h"
#include "platform/UiServices.h"
#include "shell/PrintJob.h"
#include "shell/ReportTreePaper.h"
#include "shell/ToolPictures.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QScopeGuard>
#include <QTreeWidget>
#include <algorithm>
#include <unordered_map>
#include <vector>

namespace kelvane {

namespace {

constexpr const char* kModule = "KelvaneTreeview";
const QString kRootKey = QStringLiteral("Root");
// Column 0 of each tree item stores its unique key and its picture number under these roles.
constexpr int kKeyRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;

constexpr int kRootImage = 1;
constexpr int kUnknownImage = 16;
constexpr int kContradictionImage = 17;
constexpr int kJustificationImage = 18;
constexpr int kPicturePixels = 32;

constexpr int kFrameTop = 30;         // twips
constexpr int kFrameRightMargin = 300;
constexpr double kHeaderRightMargin = 150;

// Keys use the text with each carriage return turned into a space; the line's shown text keeps the
// return.
QString keyText(const QString& text)
{
    return QString(text).replace(u'\r', u' ');
}

QImage linePicture(int image)
{
    return toolpictures::ReportLine(image, kPicturePixels).toImage();
}

// How much a tree opened to the last level holds: its lines, and the characters of their keys.
struct TreeSize {
    qint64 lines = 0;
    qint64 keyCharacters = 0;

    // Counts capped at one past a limit still fail this test, so an over-limit size stays over
    // after capping.
    bool within(const TreeSize& most) const { return lines <= most.lines && keyCharacters <= most.keyCharacters; }
};

// The most a printed tree holds.
constexpr TreeSize kMostPrinted {10'000, 50'000'000};

// What the lines below an item's line add once it is opened to the last level, as DrawReportItem
// makes them: a line for each sub-item with the lines below it, and one for the justification.
// Their keys are counted beyond the item's own key, which each of them begins with. An item
// listed under several lines is counted once; counts stop growing past the limits, however many
// paths a report has.
class SizeBelow {
public:
    explicit SizeBelow(TreeSize most) : m_most(most) {}

    TreeSize of(const ReportItem& top)
    {
        // Depth first on a stack of its own: a chain of evidence can be thousands of levels deep.
        std::vector<Counting> open {start(top)};
        for (;;) {
            Counting& counting = open.back();
            const auto& subItems = counting.item->ReportItems();
            // Item() is indexed from 1: next starts at 0 and is incremented first, so items 1 to
            // Count are visited.
            if (counting.next < subItems.Count()) {
                const ReportItem* sub = subItems.Item(++counting.next).get();
                if (!sub)
                    continue;
                // A sub-item already walked under another line is not walked again; its stored
                // size is added as a new line.
                if (const auto counted = m_counted.find(sub); counted != m_counted.end())
                    addLine(counting.size, sub->Text.size(), counted->second);
                else
                    open.push_back(start(*sub));
                continue;
            }
            // This is a copy, because pop_back invalidates the reference.
            const Counting done = counting;
            open.pop_back();
            m_counted.emplace(done.item, done.size);
            if (open.empty())
                return done.size;
            // The finished item becomes one line of its parent, with everything counted below it.
            addLine(open.back().size, done.item->Text.size(), done.size);
        }
    }

private:
    struct Counting {
        const ReportItem* item;
        qsizetype next; // sub-items counted so far
        TreeSize size;
    };

    static Counting start(const ReportItem& item)
    {
        const bool justified = !item.Justification.isEmpty();
        // A justification is one line whose key adds the justification's length to the item's key.
        return {&item, 0, {justified ? 1 : 0, item.Justification.size()}};
    }

    // Adds a line whose key adds `keyText` characters, with `below` below it.
    void addLine(TreeSize& size, qint64 keyText, const TreeSize& below) const
    {
        // Each key below the new line also begins with its text. For keyText 5 and below {2 lines,
        // 10 chars}, lines grow by 3 and characters by 5*3+10 = 25. Both sums are capped at most+1
        // so they cannot overflow.
        size.lines = std::min(size.lines + 1 + below.lines, m_most.lines + 1);
        size.keyCharacters = std::min(size.keyCharacters + keyText * (1 + below.lines) + below.keyCharacters,
                                      m_most.keyCharacters + 1);
    }

    TreeSize m_most;
    std::unordered_map<const ReportItem*, TreeSize> m_counted;
};

} // namespace

KelvaneTreeview::KelvaneTreeview(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("KelvaneTreeview"));
    m_TreeView1 = new QTreeWidget(this);
    m_TreeView1->setObjectName(QStringLiteral("TreeView1"));
    m_TreeView1->setHeaderHidden(true);
    m_TreeView1->setColumnCount(1);
    m_TreeView1->setIconSize(QSize(16, 16));
    m_TreeView1->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    // Only the first expansion of a line makes its children; see openLine.
    connect(m_TreeView1, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* line) { openLine(*line); });

    m_Frame1 = new QLabel(this);
    m_Frame1->setObjectName(QStringLiteral("Frame1"));
    m_Frame1->setPixmap(toolpictures::Logo(kPicturePixels));
    m_Frame1->adjustSize();
    m_Frame1->raise();
}

KelvaneTreeview::~KelvaneTreeview() = default;

void KelvaneTreeview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_TreeView1->setGeometry(0, 0, width(), height());
    // The logo sits at the top right, inset by margins given in twips.
    m_Frame1->move(width() - m_Frame1->width() - twips::toPixels(kFrameRightMargin), twips::toPixels(kFrameTop));
}

QTreeWidgetItem* KelvaneTreeview::Node(const QString& key) const
{
    return m_nodes.value(key, nullptr);
}

int KelvaneTreeview::ImageOf(const QTreeWidgetItem& node)
{
    return node.data(0, kImageRole).toInt();
}

QString KelvaneTreeview::addNode(const QString& parentKey, const QString& key, const QString& text, int image)
{
    // Duplicate keys get a unit separator and a counter: "A", then "A\x1f2", "A\x1f3". Children of
    // the second line are prefixed with that key, so the two subtrees stay apart.
    QString unique = key;
    for (int n = 2; m_nodes.contains(unique); ++n)
        unique = key + u'\x1f' + QString::number(n);

    QTreeWidgetItem* node = nullptr;
    if (parentKey.isEmpty()) {
        node = new QTreeWidgetItem(m_TreeView1);
    } else {
        QTreeWidgetItem* parent = requireObject(Node(parentKey));
        node = new QTreeWidgetItem(parent);
    }
    node->setText(0, text);
    node->setIcon(0, QIcon(toolpictures::ReportLine(image, kPicturePixels)));
    node->setData(0, kKeyRole, unique);
    node->setData(0, kImageRole, image);
    m_nodes.insert(unique, node);
    return unique;
}

void KelvaneTreeview::DrawReport()
{
    // m_unopened and m_nodes point into the tree, so they are emptied together with it.
    m_unopened.clear();
    m_TreeView1->clear();
    m_nodes.clear();
    if (!KnowledgeBase)
        return; // no knowledge base open (its open failed, and the user was told): no report
    trappedVoid(kModule, "DrawReport", [&] {
        const auto knowledgeBase = KnowledgeBase;
        requireObject(knowledgeBase->Network());
        Report report;
        report.KnowledgeBase = knowledgeBase;
        // An empty parent key makes a top-level item; this root is the item that topLevelItem(0)
        // returns below.
        addNode({}, kRootKey, report.Name(), kRootImage); // the title, and the scenario's name
        for (const auto& item : report.ReportItems())
            addItemLine(kRootKey, item);
        // The root's children already exist, so they show now; their own children wait until
        // expanded.
        m_TreeView1->topLevelItem(0)->setExpanded(true);
    });
}

void KelvaneTreeview::addItemLine(const QString& parentKey, const std::shared_ptr<ReportItem>& item)
{
    // The root's lines are keyed by their text alone.
    const QString prefix = parentKey == kRootKey ? QString() : parentKey;
    const QString key = addNode(parentKey, prefix + keyText(item->Text), item->Text, GetDrawIcon(*item));
    // A line with nothing below it gets no arrow and is never kept for opening.
    if (item->ReportItems().isEmpty() && item->Justification.isEmpty())
        return;
    QTreeWidgetItem* line = Node(key);
    // The arrow has to show before any children exist, or the line could not be expanded.
    line->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    m_unopened.insert(line, item);
}

void KelvaneTreeview::openLine(QTreeWidgetItem& line)
{
    // take() removes the entry, so expanding the line again adds no duplicates. Lines not in the
    // map yield an empty pointer.
    const auto item = m_unopened.take(&line);
    if (!item)
        return;
    line.setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    DrawReportItem(line.data(0, kKeyRole).toString(), *item);
}

void KelvaneTreeview::makeAllLines()
{
    // Each openLine removes one entry and may add more for new sub-items. begin() is read fresh
    // each time because the map changes.
    while (!m_unopened.isEmpty())
        openLine(*m_unopened.begin().key());
}

void KelvaneTreeview::DrawReportItem(const QString& parentKey, ReportItem& item)
{
    trappedVoid(kModule, "DrawReportItem", [&] {
        for (const auto& sub : item.ReportItems())
            addItemLine(parentKey, sub);
        if (!item.Justification.isEmpty())
            addNode(parentKey, parentKey + keyText(item.Justification), item.Justification, kJustificationImage);
    });
}

int KelvaneTreeview::GetDrawIcon(const ReportItem& item)
{
    if (item.Contradiction)
        return kContradictionImage;
    if (item.Unknown)
        return kUnknownImage;
    static constexpr int kByGrade[] = {9, 10, 11, 12, 13, 15, 8, 7, 6, 5, 4};
    // A Contradiction outranks Unknown. Value 5, for instance, gives picture 15; a Value outside 0
    // to 10 gives 0.
    if (item.Value >= 0 && item.Value <= 10)
        return kByGrade[item.Value];
    return 0;
}

bool KelvaneTreeview::fitsOnPaper() const
{
    // Lines already made count with their full keys; unopened lines still count the lines they
    // would add.
    TreeSize size {m_nodes.size(), 0};
    for (auto made = m_nodes.cbegin(); made != m_nodes.cend(); ++made)
        size.keyCharacters += made.key().size();
    SizeBelow below(kMostPrinted);
    // One SizeBelow serves every unopened line, so shared items are walked once. The loop stops as
    // soon as the limit is passed.
    for (auto unopened = m_unopened.cbegin(); unopened != m_unopened.cend() && size.within(kMostPrinted); ++unopened) {
        const TreeSize added = below.of(*unopened.value());
        size.lines += added.lines;
        // Every added line's key begins with the unopened line's key. A key of 4 with 3 added
        // lines and 20 added characters gives 12+20 = 32.
        size.keyCharacters += added.lines * unopened.key()->data(0, kKeyRole).toString().size() + added.keyCharacters;
    }
    return size.within(kMostPrinted);
}

void KelvaneTreeview::PrintTree()
{
    // Every level is printed, opened or not; a tree larger than paper is sensibly given is
    // refused before its lines are made.
    if (!fitsOnPaper()) {
        platform::ui().messageBox(QStringLiteral("The report is too large to print."), platform::msgbox::Exclamation,
                                  platform::applicationTitle());
        return;
    }
    // Lines are made only after the size check passes.
    makeAllLines();
    trappedVoid(kModule, "PrintTree", [&] {
        platform::Printer& printer = platform::printer();
        platform::ui().setBusyPointer(true);
        // The busy pointer is reset and the job ended even when printing stops partway.
        const auto finish = qScopeGuard([&] {
            platform::ui().setBusyPointer(false);
            printjob::End(printer);
        });

        platform::FontDescription fontDescription;
        fontDescription.name = basGlobal::DefaultFontName;
        const ReportTreePaper paper(*requireObject(m_TreeView1->topLevelItem(0)), fontDescription,
                                    [](const QTreeWidgetItem& node) { return linePicture(ImageOf(node)); });
        platform::Canvas& page = printer.page();
        page.setFont(fontDescription);
        const double width = page.ScaleWidth();
        const double height = page.ScaleHeight();
        // The C locale keeps the month name the same whatever the system language is.
        const QString printed = QLocale::c().toString(platform::clock().localNow(), QStringLiteral("hh:mm:ss dd MMM yyyy"));
        const QImage logo = m_Frame1->pixmap().toImage();
        const int pages = ReportTreePaper::PageCount(paper.Extent(), height);

        const auto printRightAligned = [&](const QString& text, double y) {
            page.setCurrentX(width - kHeaderRightMargin - page.TextWidth(text));
            page.setCurrentY(y);
            page.Print(text);
        };
        for (int number = 1; number <= pages; ++number) {
            // Page n prints the slice of the tree that starts at (n-1) page heights; with height
            // 15000, page 3 starts at 30000.
            paper.PrintPage(printer, (number - 1) * height, height);
            printRightAligned(printed, ReportTreePaper::kTop);
            // The logo's pixels are converted to twips and placed right-aligned, just below the
            // timestamp.
            const double logoWidth = logo.width() * twips::kPerPixel;
            printer.PaintPicture(logo, QRectF(width - logoWidth, ReportTreePaper::kTop + page.TextHeight(printed), logoWidth,
                                              logo.height() * twips::kPerPixel));
            const QString footer = QStringLiteral("Page %1 of %2").arg(number).arg(pages);
            printRightAligned(footer, height - page.TextHeight(footer));
            // There is a page break only between pages, none after the last.
            if (number < pages)
                printer.NewPage();
        }
    });
}

} // namespace kelvane
