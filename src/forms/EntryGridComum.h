#pragma once
// Small pieces the two browse bases share.
#include <QString>
#include <QStringList>
#include <functional>

class QAbstractButton;
class QObject;

namespace varno::forms {

// The user's denials for the current company (true where the column is 1).
void LePermissoesUsuario(bool& noInsert, bool& noUpdate, bool& noDelete);

// Binds handler (inside ui::guard) to the button's click, dropping what context
// had bound to it before.
void BindClick(QObject* context, QAbstractButton* button, std::function<void()> handler);

// A list as comma text: items with blanks, commas or quotes in double quotes
// (inner quotes doubled); reading splits at commas and, outside quotes, blanks.
QString EscreveCommaText(const QStringList& itens);
QStringList LeCommaText(const QString& texto);

}  // namespace varno::forms
