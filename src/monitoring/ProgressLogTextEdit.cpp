/*
 * Appends coloured lines at the end of a rich text edit and repaints it at once.
 */
#include "monitoring/ProgressLogTextEdit.h"

#include <QCoreApplication>
#include <QTextCursor>

namespace varno::monitoring {

void ProgressLogTextEdit::AdicionarLinhaProgresso(const std::string& texto, const std::string& cor) {
  // The QPointer turns null once the widget is destroyed; the line is then dropped.
  if (!edit_) return;
  QColor color(QString::fromStdString(cor));
  if (!color.isValid()) color = Qt::black;
  QTextCharFormat fmt;
  fmt.setForeground(color);
  fmt.setFontWeight(color == QColor(Qt::black) ? QFont::Normal : QFont::Bold);
  QTextCursor cursor(edit_->document());
  cursor.movePosition(QTextCursor::End);
  // An empty document already has one block, so a new one would leave a blank first line.
  if (!edit_->document()->isEmpty()) cursor.insertBlock();
  cursor.insertText(QString::fromStdString(texto), fmt);  // plain text: no markup from outside
  edit_->setTextCursor(cursor);
  if (edit_->isVisible() && edit_->isEnabled()) edit_->setFocus();
  edit_->repaint();
  QCoreApplication::processEvents();
}

}  // namespace varno::monitoring
