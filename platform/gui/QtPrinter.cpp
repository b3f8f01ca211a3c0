#include "platform/gui/QtPrinter.h"

#include "platform/CheckedSaveFile.h"

#include <QApplication>
#include <QBuffer>
#include <QPdfWriter>
#include <QPrintDialog>

namespace platform {

std::unique_ptr<Printer> ServiceDefault<Printer>::create()
{
    return std::make_unique<QtPrinter>();
}

// A job printed to a PDF file: made in memory on the printer's paper and resolution, then
// written through a scratch file beside the file, which takes its place only once every byte
// was written (Qt's own PDF output writes the file in place and says nothing of a full disk).
class QtPrinter::PdfJob {
public:
    explicit PdfJob(const QPrinter& printer) : m_fileName(printer.outputFileName()), m_writer(&m_bytes)
    {
        m_bytes.open(QIODevice::WriteOnly); // the writer writes to the device as it finds it
        m_writer.setPageLayout(printer.pageLayout());
        m_writer.setResolution(printer.resolution());
        m_writer.setTitle(printer.docName());
        m_writer.setCreator(printer.creator());
    }

    QPdfWriter& device() { return m_writer; }

    // Nothing when the file was written, else why not.
    std::optional<QString> save() const
    {
        CheckedSaveFile file(m_fileName);
        if (file.open())
            file.write(m_bytes.data());
        if (file.commit())
            return std::nullopt;
        return file.errorString();
    }

private:
    QString m_fileName;
    QBuffer m_bytes;
    QPdfWriter m_writer;
};

QtPrinter::QtPrinter() : m_printer(QPrinter::HighResolution) {}

QtPrinter::QtPrinter(const QString& pdfFile) : QtPrinter()
{
    m_printer.setOutputFormat(QPrinter::PdfFormat);
    m_printer.setOutputFileName(pdfFile);
}

QtPrinter::~QtPrinter()
{
    static_cast<void>(EndDoc()); // the callers end their jobs: nothing is left to tell of
}

void QtPrinter::fail(const QString& reason)
{
    if (!m_failure)
        m_failure = reason;
}

void QtPrinter::startJob()
{
    if (m_page)
        return;
    QPaintDevice* device = &m_printer;
    if (m_printer.outputFormat() == QPrinter::PdfFormat && !m_printer.outputFileName().isEmpty()) {
        m_pdf = std::make_unique<PdfJob>(m_printer);
        device = &m_pdf->device();
    }
    if (m_painter.begin(device)) {
        m_page = std::make_unique<PainterCanvas>(m_painter);
        return;
    }
    fail(QStringLiteral("The printer could not start the job."));
    m_pdf.reset();
    m_page = std::make_unique<PainterCanvas>(m_nowhere);
}

Canvas& QtPrinter::page()
{
    startJob();
    return *m_page;
}

void QtPrinter::PaintPicture(const QImage& picture, const QRectF& twips)
{
    startJob();
    if (!m_painter.isActive() || picture.isNull())
        return;
    const double x = m_page->twipsPerPixelX();
    const double y = m_page->twipsPerPixelY();
    m_painter.drawImage(QRectF(twips.x() / x, twips.y() / y, twips.width() / x, twips.height() / y), picture);
}

void QtPrinter::NewPage()
{
    startJob();
    if (!m_painter.isActive())
        return;
    if (!(m_pdf ? m_pdf->device().newPage() : m_printer.newPage()))
        fail(QStringLiteral("The printer could not start a new page."));
}

std::optional<QString> QtPrinter::EndDoc()
{
    if (!m_page)
        return std::nullopt; // no job under way
    m_page.reset();
    if (m_painter.isActive() && !m_painter.end())
        fail(QStringLiteral("The printer could not finish the job."));
    const std::unique_ptr<PdfJob> pdf = std::move(m_pdf);
    if (pdf && !m_failure)
        m_failure = pdf->save();
    return std::exchange(m_failure, std::nullopt);
}

int QtPrinter::Orientation() const
{
    return m_printer.pageLayout().orientation() == QPageLayout::Landscape ? kLandscape : kPortrait;
}

void QtPrinter::setOrientation(int orientation)
{
    m_printer.setPageOrientation(orientation == kLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

bool QtPrinter::ShowPrinter()
{
    static_cast<void>(EndDoc()); // the callers end their jobs before they ask for another printer
    QPrintDialog dialog(&m_printer, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}

} // namespace platform
