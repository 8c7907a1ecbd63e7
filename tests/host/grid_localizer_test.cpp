/*
 * Loads small translation files into GridLocalizer and checks which section becomes the language
 * and what text() answers. Keys that were not loaded, and files that give no section, must fall
 * back to the default passed by the caller.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "host/GridLocalizer.h"

using varno::host::GridLocalizer;

namespace {

// The name is fixed, so each call replaces the file of the one before. The text is flushed when f
// is destroyed on return.
QString writeFile(const QTemporaryDir& dir, const QByteArray& text) {
  QString path = dir.filePath("traducaodevexpress.ini");
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
  return path;
}

TEST(GridLocalizer, SelectsTheSecondLanguageOrTheLastOne) {
  QTemporaryDir dir;
  struct Case {
    QByteArray file;
    QString language, groupText;
  } cases[] = {
      {"[English]\r\ncxSGridGroupByBoxCaption=Drag a column here\r\n[Portugu\xeas (Brasil)]\r\n"
       "cxSGridGroupByBoxCaption=Arraste uma coluna aqui\r\n[Espa\xf1ol]\r\ncxSGridGroupByBoxCaption=Arrastre\r\n",
       QString::fromUtf8("Português (Brasil)"), "Arraste uma coluna aqui"},
      {"[Only]\r\ncxSGridGroupByBoxCaption=Somente\r\n", "Only", "Somente"},
      {"\xEF\xBB\xBF[A]\nx=1\n[B]\ncxSGridGroupByBoxCaption=Ação\n", "B", QString::fromUtf8("Ação")},
  };
  for (const auto& c : cases) {
    GridLocalizer loc;
    // Sections count from 0, so index 1 picks the second of three; the file with one section falls
    // back to that one. The first file holds single-byte accents, the third starts with a UTF-8
    // mark, and both must decode properly.
    ASSERT_TRUE(loc.loadFromFile(writeFile(dir, c.file), 1));
    EXPECT_TRUE(loc.active());
    EXPECT_EQ(loc.language(), c.language);
    EXPECT_EQ(loc.text("cxSGridGroupByBoxCaption", "default"), c.groupText);
    EXPECT_EQ(loc.text("missing", "default"), "default");
  }
}

TEST(GridLocalizer, MissingOrEmptyFileKeepsTheBuiltInTexts) {
  QTemporaryDir dir;
  GridLocalizer loc;
  EXPECT_FALSE(loc.loadFromFile(dir.filePath("nao-existe.ini"), 1));
  EXPECT_FALSE(loc.loadFromFile(writeFile(dir, "; only a comment\r\n"), 1));
  EXPECT_FALSE(loc.active());
  EXPECT_EQ(loc.text("cxSGridGroupByBoxCaption", "built-in"), "built-in");
}

}  // namespace
