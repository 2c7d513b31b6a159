#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QStringList>
#include <QTemporaryDir>

// Reads a PDF back with the poppler tools, as a person's viewer would: page sizes, embedded fonts, text and word
// positions. Right-to-left extraction moves words and numbers around, so the text is compared word by word after
// removing the bidirectional marks and folding presentation forms (NFKC).
class PdfProbe {
 public:
  explicit PdfProbe(const QByteArray& pdf) {
    m_path = m_dir.filePath(QStringLiteral("document.pdf"));
    QFile file(m_path);
    if (file.open(QIODevice::WriteOnly)) file.write(pdf);
  }

  const QString& path() const { return m_path; }

  static QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
  }

  int pageCount() const {
    const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run("pdfinfo", {m_path}));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
  }

  QSizeF pageSize(int page) const {
    const QString info = run("pdfinfo", {"-f", QString::number(page), "-l", QString::number(page), m_path});
    const auto match = QRegularExpression(QStringLiteral("size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
    return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()) : QSizeF();
  }

  // The embedded fonts' names (without a subset tag).
  QStringList embeddedFonts() const {
    QStringList names;
    const QStringList lines = run("pdffonts", {m_path}).split('\n');
    for (const QString& line : lines.mid(2)) {
      const QStringList columns = line.simplified().split(' ');
      if (columns.size() < 4) continue;
      const int emb = columns.size() - 5;  // name type... emb sub uni object ID
      if (emb > 0 && columns[emb] == QLatin1String("yes")) names << columns.first().section('+', -1);
    }
    return names;
  }

  static QString normalised(QString text) {
    static const QRegularExpression marks(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    return text.remove(marks).normalized(QString::NormalizationForm_KC);
  }

  // The page's text, or every page's text when `page` is 0.
  QString text(int page = 0) const {
    QStringList arguments{"-enc", "UTF-8"};
    if (page > 0) arguments << "-f" << QString::number(page) << "-l" << QString::number(page);
    return normalised(run("pdftotext", arguments << m_path << "-"));
  }

  // Whether the words stand on the page. The extractor may cut a word where a letter does not join the next one,
  // and moves a colon between a right-to-left and a left-to-right run, so the comparison ignores blanks and colons.
  static bool containsWords(const QString& text, const QString& words) {
    static const QRegularExpression ignored(QStringLiteral("[\\s:]"));
    const QString haystack = QString(text).remove(ignored);
    for (const QString& word : normalised(words).split(' ', Qt::SkipEmptyParts)) {
      const QString bare = QString(word).remove(ignored);
      if (!bare.isEmpty() && !haystack.contains(bare)) return false;
    }
    return true;
  }

  // Each word's box on a page: "word" -> (xMin, yMin, xMax, yMax) in points from the top-left corner.
  QList<QPair<QString, QRectF>> wordBoxes(int page) const {
    const QString html =
        run("pdftotext", {"-bbox", "-f", QString::number(page), "-l", QString::number(page), m_path, "-"});
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<QPair<QString, QRectF>> boxes;
    for (auto it = word.globalMatch(html); it.hasNext();) {
      const auto m = it.next();
      const QRectF box(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                       QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
      boxes.append({normalised(m.captured(5)), box});
    }
    return boxes;
  }

  QRectF boxOf(int page, const QString& word) const {
    for (const auto& [text, box] : wordBoxes(page)) {
      if (text == word) return box;
    }
    return {};
  }

  // Saves the pages as PNG pictures `<stem>-<n>.png` in the folder a person looks in.
  QStringList savePictures(const QString& folder, const QString& stem, int dpi = 110) const {
    QDir().mkpath(folder);
    const QString prefix = QDir(folder).filePath(stem);
    run("pdftoppm", {"-png", "-r", QString::number(dpi), m_path, prefix});
    QStringList files;
    for (const QString& name : QDir(folder).entryList({stem + "*.png"}, QDir::Files, QDir::Name))
      files << QDir(folder).filePath(name);
    return files;
  }

 private:
  QTemporaryDir m_dir;
  QString m_path;
};
