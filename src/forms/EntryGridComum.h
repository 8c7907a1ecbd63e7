#pragma once
// Small pieces the two browse bases share.
#include <QString>
#include <QStringList>
#include <functional>

class QAbstractButton;
class QObject;
class QWidget;

namespace varno::forms {

// The user's denials for the current company (true where the column is 1).
void LePermissoesUsuario(bool& noInsert, bool& noUpdate, bool& noDelete);

// Binds handler (inside ui::guard) to the button's click, dropping what context
// had bound to it before.
void BindClick(QObject* context, QAbstractButton* button, std::function<void()> handler);

// A tool-bar button is shown: its tool-bar action is visible (also before the
// form is first shown). A button on a tool bar is shown and hidden through its
// action (MostraBotao); the tool bar overrides the button's own setVisible.
bool BotaoVisivel(const QWidget* botao);
void MostraBotao(QWidget* botao, bool visivel);

// A list as comma text: items with blanks, commas or quotes in double quotes
// (inner quotes doubled); reading splits at commas and, outside quotes, blanks.
QString EscreveCommaText(const QStringList& itens);
QStringList LeCommaText(const QString& texto);

}  // namespace varno::forms
