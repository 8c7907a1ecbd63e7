#pragma once
// Runs the poppler and unzip tools the report tests read their output with.
#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace varno::report::test {

inline QByteArray runTool(const QString& program, const QStringList& args) {
  // The system folders, whatever PATH a test has set.
  QString exe = QStandardPaths::findExecutable(program, {"/usr/bin", "/bin", "/usr/local/bin"});
  if (exe.isEmpty()) exe = program;
  QProcess p;
  p.start(exe, args);
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    throw std::runtime_error((program + " " + args.join(' ') + ": " + QString::fromLocal8Bit(p.readAllStandardError()))
                                 .toStdString());
  return p.readAllStandardOutput();
}

// Text of one page (1-based) of a PDF.
inline QString pdfPageText(const QString& pdf, int page) {
  return QString::fromUtf8(runTool("pdftotext", {"-enc", "UTF-8", "-f", QString::number(page), "-l",
                                                 QString::number(page), pdf, "-"}));
}

inline int pdfPageCount(const QString& pdf) {
  const QString info = QString::fromUtf8(runTool("pdfinfo", {pdf}));
  for (const QString& line : info.split('\n'))
    if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
  return -1;
}

}  // namespace varno::report::test
