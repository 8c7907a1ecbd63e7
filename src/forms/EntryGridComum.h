#pragma once
// Small pieces the two browse bases share.
#include <QString>
#include <QStringList>
#include <functional>

class QAbstractButton;
class QAction;
class QMenu;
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

// The pop-up menu both browse bases start with: Novo1, Altera1, Exclui1, N1, Filtro1,
// Imprime1, N2, Sair1 with their shortcuts (the shortcuts work without opening it).
struct MenuBrowse {
  QMenu* menu;
  QAction *Novo1, *Altera1, *Exclui1, *N1, *Filtro1, *Imprime1, *N2, *Sair1;
};
MenuBrowse CriaMenuBrowse(QWidget* form);

// A list as comma text: items with blanks, commas or quotes in double quotes
// (inner quotes doubled); reading splits at commas and, outside quotes, blanks.
QString EscreveCommaText(const QStringList& itens);
QStringList LeCommaText(const QString& texto);

}  // namespace varno::forms
