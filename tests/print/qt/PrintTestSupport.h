#pragma once

#include <gtest/gtest.h>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <filesystem>
#include <optional>
#include <vector>

#include "print/core/PrinterChooser.h"

namespace orbisk::print {

namespace fs = std::filesystem;

// The folder a test leaves its PDF files and rasterised sheets in, for a person to look at.
inline fs::path OutputDir(const std::string& name) {
    const fs::path dir = fs::path(ORBISK_TEST_OUTPUT_DIR) / name;
    fs::create_directories(dir);
    return dir;
}

// Stands in for the user at the printer setup dialog: chooses printing to a PDF file on a paper.
class PdfPaperDialog : public PrinterChooser {
public:
    PdfPaperDialog(QPrinter& printer, QString file, QPageSize::PageSizeId paper,
                   QPageLayout::Orientation orientation)
        : printer_(printer), file_(std::move(file)), paper_(paper), orientation_(orientation) {}
    bool Choose() override {
        ++shown;
        printer_.setOutputFormat(QPrinter::PdfFormat);
        printer_.setOutputFileName(file_);
        printer_.setPageSize(QPageSize(paper_));
        printer_.setPageOrientation(orientation_);
        // No unprintable border, so layout pixels land on whole device pixels.
        printer_.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        return true;
    }
    int shown = 0;

private:
    QPrinter& printer_;
    QString file_;
    QPageSize::PageSizeId paper_;
    QPageLayout::Orientation orientation_;
};

// Sheet n (from 1) of a PDF file at dpi.
inline QImage Rasterise(const fs::path& pdf, int sheet, int dpi) {
    const fs::path stem = pdf.parent_path() / (pdf.stem().string() + "-" + std::to_string(sheet));
    QProcess p;
    p.start("pdftoppm",
            {"-r", QString::number(dpi), "-f", QString::number(sheet), "-l", QString::number(sheet),
             "-png", "-singlefile", QString::fromStdString(pdf.string()),
             QString::fromStdString(stem.string())});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftoppm failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QImage(QString::fromStdString(stem.string() + ".png"))
        .convertToFormat(QImage::Format_RGB32);
}

// A word of a PDF sheet with its box in points from the sheet's top-left corner.
struct Word {
    QString text;
    double xMin, yMin, xMax, yMax;
};

inline std::vector<Word> Words(const fs::path& pdf, int sheet) {
    QProcess p;
    p.start("pdftotext", {"-bbox", "-f", QString::number(sheet), "-l", QString::number(sheet),
                          QString::fromStdString(pdf.string()), "-"});
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::vector<Word> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        words.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(),
                         m.captured(3).toDouble(), m.captured(4).toDouble()});
    }
    return words;
}

// The first word with this text, or nothing.
inline std::optional<Word> FindWord(const std::vector<Word>& words, const QString& text) {
    for (const Word& w : words) {
        if (w.text == text) {
            return w;
        }
    }
    return std::nullopt;
}

inline int PdfSheetCount(const fs::path& pdf) {
    QProcess p;
    p.start("pdfinfo", {QString::fromStdString(pdf.string())});
    p.waitForFinished(60000);
    const auto m = QRegularExpression(R"(Pages:\s+(\d+))").match(p.readAllStandardOutput());
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The sheet's size in points.
inline QSizeF PdfSheetSize(const fs::path& pdf) {
    QProcess p;
    p.start("pdfinfo", {QString::fromStdString(pdf.string())});
    p.waitForFinished(60000);
    const auto m =
        QRegularExpression(R"(Page size:\s+([\d.]+) x ([\d.]+))").match(p.readAllStandardOutput());
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

}  // namespace orbisk::print
