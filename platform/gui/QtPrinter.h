#pragma once

#include "platform/PainterCanvas.h"
#include "platform/Printer.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <memory>

namespace platform {

// The printer on Qt's print support: the system's default printer, at high resolution.
// A printer that cannot be started gives a page that paints nothing, and says so at EndDoc.
// A job printed to a PDF file (this printer's file, or one chosen in the printer dialog) is
// written whole or not at all: the earlier file stays when the new one cannot be written.
class QtPrinter : public Printer {
public:
    QtPrinter();
    // A printer that writes every job into this PDF file instead.
    explicit QtPrinter(const QString& pdfFile);
    ~QtPrinter() override;

    Canvas& page() override;
    void PaintPicture(const QImage& picture, const QRectF& twips) override;
    void NewPage() override;
    std::optional<QString> EndDoc() override;
    int Orientation() const override;
    void setOrientation(int orientation) override;
    bool ShowPrinter() override;

private:
    class PdfJob;

    void startJob();
    void fail(const QString& reason);

    QPrinter m_printer;
    std::unique_ptr<PdfJob> m_pdf; // the job under way when it goes to a PDF file
    QPainter m_painter;
    QImage m_nowhere; // the device of a page that paints nothing
    std::unique_ptr<PainterCanvas> m_page;
    std::optional<QString> m_failure; // why the job under way will not reach the printer
};

} // namespace platform
