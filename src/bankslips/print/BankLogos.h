#pragma once
// Bank logos are the banks' trademarks and are not shipped: each is read from a
// configurable folder, file "<bank code>.png" (or .jpg, .jpeg, .bmp). Without a file the
// slip shows the bank's name instead.

#include <QImage>
#include <QString>

namespace varno::bankslips {

// The folder; empty means the environment variable VARNO_BANK_LOGOS (or none).
void setBankLogoFolder(const QString& folder);
QString bankLogoFolder();

// The logo of a three-digit bank code; a null image when there is none.
QImage bankLogo(const QString& bankCode);

}  // namespace varno::bankslips
