/*
 * Pairs one push and one pop on Qt's override-cursor stack, so nested WaitCursor objects leave the
 * outer hourglass showing.
 */
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QCursor>

namespace varno::ui {

WaitCursor::WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

void processMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

}  // namespace varno::ui
