// The bar-code object: digitable line, element pattern and picture.
#include <gtest/gtest.h>

#include "bankslips/hvCobranca.h"

using namespace varno::bankslips;

namespace {

const QString kCodigo341 = QStringLiteral("34194959100000150001091234567800057123457000");

TEST(ThvCobCodBar, DigitableLineOfTheWorkedExample) {
  ThvCobCodBar cb;
  cb.Codigo = kCodigo341;
  EXPECT_EQ(cb.LinhaDigitavel(), QStringLiteral("34191.09123 34567.800056 71234.570001 4 95910000015000"));
  EXPECT_EQ(cb.LinhaDigitavel().size(), 54);
}

TEST(ThvCobCodBar, DigitableLineOfAnOddCodeIsCutOutAsItComes) {
  ThvCobCodBar cb;
  cb.Codigo = QStringLiteral("3419");
  // Field 1 is "3419" + its digit; the others are empty but for the digit of nothing.
  EXPECT_EQ(cb.LinhaDigitavel(), QStringLiteral("34199. 0. 0.  "));
  cb.Codigo = QStringLiteral("3419X959100000150001091234567800057123457000");
  EXPECT_EQ(cb.LinhaDigitavel(), QStringLiteral("34191.09123 34567.800056 71234.570001 X 95910000015000"));
  cb.Codigo = QStringLiteral("34194959100000150001091234567800057123457A00");
  EXPECT_THROW(cb.LinhaDigitavel(), EConvertError);  // the letter enters a field digit
}

TEST(ThvCobCodBar, PatternInterleavesPairsBetweenStartAndStop) {
  ThvCobCodBar cb;
  cb.Codigo = QString();
  EXPECT_EQ(cb.MontarPadraoBarras(), QStringLiteral("0000100"));
  cb.Codigo = QStringLiteral("12");  // 1 = 10001 (bars), 2 = 01001 (spaces)
  EXPECT_EQ(cb.MontarPadraoBarras(), QStringLiteral("0000") + QStringLiteral("1001000011") + QStringLiteral("100"));
  cb.Codigo = QStringLiteral("1");  // odd: a "0" goes in front
  EXPECT_EQ(cb.MontarPadraoBarras(), QStringLiteral("0000") + QStringLiteral("0100101001") + QStringLiteral("100"));
  cb.Codigo = kCodigo341;
  EXPECT_EQ(cb.MontarPadraoBarras().size(), 227);
  cb.Codigo = QStringLiteral("3419A");
  EXPECT_EQ(cb.MontarPadraoBarras(), QStringLiteral("Erro"));
}

TEST(ThvCobCodBar, PictureDrawsNarrowAndWideElements) {
  ThvCobCodBar cb;
  cb.Codigo = kCodigo341;
  const ThvBitmap img = cb.Imagem();
  EXPECT_EQ(img.Width(), 405);
  EXPECT_EQ(img.Height(), 50);
  EXPECT_TRUE(img.Texto().isEmpty());
  // Start pattern: bar, space, bar, space, one pixel each.
  EXPECT_TRUE(img.Pixel(0, 0));
  EXPECT_FALSE(img.Pixel(1, 0));
  EXPECT_TRUE(img.Pixel(2, 49));
  EXPECT_FALSE(img.Pixel(3, 25));
  // Stop pattern "100": a wide bar, a narrow space, a narrow bar.
  EXPECT_TRUE(img.Pixel(400, 0));
  EXPECT_TRUE(img.Pixel(401, 0));
  EXPECT_TRUE(img.Pixel(402, 0));
  EXPECT_FALSE(img.Pixel(403, 0));
  EXPECT_TRUE(img.Pixel(404, 0));
  // Every column is the same from top to bottom.
  int pretas = 0;
  for (int x = 0; x < img.Width(); ++x) {
    pretas += img.Pixel(x, 0);
    EXPECT_EQ(img.Pixel(x, 0), img.Pixel(x, 49));
  }
  // 44 digits: 22 bar digits with two wide elements each, start and stop bars.
  EXPECT_EQ(pretas, 22 * (2 * 3 + 3) + 2 + 4);
}

TEST(ThvCobCodBar, PictureOfANonDigitCodeIsEmptyWithTheWordErro) {
  ThvCobCodBar cb;
  cb.Codigo = QStringLiteral("34X9");
  const ThvBitmap img = cb.Imagem();
  EXPECT_EQ(img.Width(), 0);
  EXPECT_EQ(img.Texto(), QStringLiteral("Erro"));
}

}  // namespace
