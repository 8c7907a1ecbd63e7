#include "bankslips/print/BankLogos.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace varno::bankslips {

namespace {
QString& folderSetting() {
  static QString folder;
  return folder;
}
// Logos are read once per folder and code: a batch of slips should not reread them.
QHash<QString, QImage>& cache() {
  static QHash<QString, QImage> c;
  return c;
}
}  // namespace

void setBankLogoFolder(const QString& folder) {
  folderSetting() = folder;
  cache().clear();
}

QString bankLogoFolder() {
  if (!folderSetting().isEmpty()) return folderSetting();
  return qEnvironmentVariable("VARNO_BANK_LOGOS");
}

QImage bankLogo(const QString& bankCode) {
  // Only a plain three-digit code makes a file name.
  static const QRegularExpression kCode(QStringLiteral("^[0-9]{3}$"));
  const QString folder = bankLogoFolder();
  if (folder.isEmpty() || !kCode.match(bankCode).hasMatch()) return {};
  const QString key = folder + QLatin1Char('|') + bankCode;
  auto it = cache().constFind(key);
  if (it != cache().constEnd()) return *it;
  QImage img;
  const QDir dir(folder);
  for (const char* ext : {"png", "jpg", "jpeg", "bmp"}) {
    const QString path = dir.filePath(bankCode + QLatin1Char('.') + QLatin1String(ext));
    if (QFileInfo(path).isFile() && img.load(path)) break;
    img = QImage();
  }
  cache().insert(key, img);
  return img;
}

}  // namespace varno::bankslips
