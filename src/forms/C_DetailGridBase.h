#pragma once
// What the two record-editor bases share: the tool bar (Novo, Grava, Sair), the
// pop-up menus, the editing of a list's query in a transaction, the read-only
// mode for users without the update right and the save-on-close question.
// TF_DetailGrid2 and TF_DetailGrid5 (C_DetailGrid2.h, C_DetailGrid5.h) are the
// classes screens derive from.
//
// Transactions: the save and the delete start a transaction on the dataset's
// connection when none is open, and then commit it (or roll it back on an
// error). A transaction that was already open belongs to whoever opened it: the
// save works inside it and leaves commit and rollback to its owner; the rows
// written are settled when the owner commits and written again after a rollback.
#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

#include "platform/ui/Form.h"


namespace varno::db {
class Connection;
class Dataset;
}  // namespace varno::db
namespace varno::i18n {
class FormTranslation;
}

namespace varno::forms {

class TF_DetailGridBase : public ui::Form {
  Q_OBJECT
 public:
  ~TF_DetailGridBase() override;

  // ---- components ----
  QMenu* PopupMenu1 = nullptr;
  QAction* Novo1 = nullptr;
  QAction* Grava1 = nullptr;
  QAction* N1 = nullptr;
  QAction* Sair1 = nullptr;
  QMenu* PopupMenu2 = nullptr;  // for derived forms' grids; no actions here
  QAction* Adiciona1 = nullptr;
  QAction* Modifica1 = nullptr;
  QAction* Exclui1 = nullptr;
  QFrame* Panel_ToolBar = nullptr;
  QFrame* Bevel_Panel = nullptr;
  QFrame* Panel_TopToolBar = nullptr;
  QToolBar* ToolBar1 = nullptr;
  QToolButton* B_Novo = nullptr;
  QToolButton* B_Grava = nullptr;
  QToolButton* B_Sair = nullptr;

  // ---- public fields ----
  db::Dataset* MainTable = nullptr;  // the list's query being edited
  int ButtonResult = 0;              // free for derived forms
  QPointer<QWidget> FirstTabField;   // focused on show
  // Run inside the transaction after the updates are applied (true: a deletion).
  std::function<void(bool deletion)> OnCommit;
  std::function<void()> OnCancel;  // never called here
  bool NO_Insert = false, NO_Update = false, NO_Delete = false;

  // ---- operations ----
  void Altera();         // MainTable into edit state
  void Cancela();        // cancels MainTable's cached updates
  void ExecutaOnExit();  // the focused data-aware edit's pending exit handler

  // Number of recorded controls + 1, or 0 when the read-only mode recorded nothing.
  int SavedObjectsCount() const { return saved_.empty() ? 0 : static_cast<int>(saved_.size()) + 1; }

  // The layout below the tool-bar panel (derived forms put their controls there).
  QVBoxLayout* formLayout() const;

  // ---- handlers (bound to the components; derived forms may call them as inherited) ----
  void FormCreate();
  void FormShow();
  void FormActivate();
  void FormClose(CloseAction& action);
  void B_NovoClick();
  void B_GravaClick();
  void B_SairClick();
  void Novo1Click();
  void Grava1Click();
  void Sair1Click();

  // Reads the user's denials for the current company (NO_Insert, NO_Update, NO_Delete).
  void LePermissoes();

 protected:
  enum class Variant { Two, Five };
  TF_DetailGridBase(Variant variant, QWidget* parent);

  // The derived class's Novo and Grava (TF_DetailGrid2's are virtual).
  virtual void callNovo() = 0;
  virtual void callGrava() = 0;
  // Whether closing has a real change of MainTable to ask about (DadosAlterados).
  virtual bool registroAlterado() const;

  void novoBase();
  void gravaBase();
  // Deletes MainTable's current row in a transaction (no question asked).
  void excluiBase();
  void openNew(db::Dataset& query);
  void openChange(db::Dataset& query);
  void openConsult(db::Dataset& query);
  QString closeQuestion() const;

  i18n::FormTranslation* siLang_ = nullptr;

 private:
  struct SavedObject {
    QPointer<QObject> object;
    QString savedClass;
    bool enabled = true;
    bool readOnly = false;
  };
  void restoreSaved();
  void reattachShow();
  void cancelIfEditing();
  static db::Connection* connectionOf(db::Dataset* ds);
  static bool changesPending(const db::Dataset& ds);

  Variant variant_;
  std::vector<SavedObject> saved_;
  bool saveObjectsNow_ = false;
  bool showDetached_ = false;
  std::function<void()> keptOnShow_;
};

}  // namespace varno::forms
