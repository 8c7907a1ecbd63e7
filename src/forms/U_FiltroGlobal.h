#pragma once
// Filter dialog of the browse forms with a free condition text: the user composes
// a condition over the list's columns with operator buttons, chooses sort
// columns, and the dialog returns the list's new SQL. Created and freed by each
// filter run.
//
// The condition text is the user's own; it only ever runs inside the list's
// SELECT ("SELECT * FROM ( <list SQL>) X where (...)"), sent as one statement
// through the extended protocol, which refuses a second statement. Values that
// the operator buttons write are literals: texts in single quotes with inner
// quotes doubled, dates through TO_DATE, numbers only when they read as numbers.
// Sort entries must name a column of the list.
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/db/Query.h"
#include "platform/ui/Form.h"

class QCheckBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace varno::forms {

// Per parameter of the list query: value, name and data type.
struct ParametroFiltro {
  db::Value valor;
  std::string nome;
  db::FieldType tipo = db::FieldType::Unknown;
};

// The literal of a typed value for a column of that type (texts quoted with quotes
// doubled; dates "TO_DATE('dd/mm/yyyy', 'DD-MM-YYYY')"; numbers as numbers).
// Returns false, with the message to show in erro, when the value does not read
// as a date or a number.
bool LiteralFiltro(db::FieldType tipo, const QString& valor, QString& literal, QString& erro);

// The sort clause for the entries of "Classificar por" ("NOME", "CODIGO desc",
// also written in double quotes): each entry quoted when it needs to be, in
// comma-text form, with the quote before " desc". Entries that are not columns
// of the list are refused (std::runtime_error naming the entry).
QString ClausulaOrdemFiltro(const QStringList& entradas, const QStringList& campos);

class TF_FiltroGlobal : public ui::Form {
  Q_OBJECT
 public:
  explicit TF_FiltroGlobal(QWidget* parent = nullptr);

  QTabWidget* PageControl1;
  QListWidget* ListFieldWhere;
  QPlainTextEdit* MemoWhere;
  QPushButton* SpeedButton1;  // &Limpar
  QPushButton* SpeedButton2;  // &Restaurar
  QPushButton* B_Igual;
  QPushButton* B_AbreParenteses;
  QPushButton* B_FechaParenteses;
  QPushButton* B_Diferente;
  QPushButton* B_IniciadoPor;
  QPushButton* B_Ou;
  QPushButton* B_E;
  QPushButton* B_FinalizadoPor;
  QPushButton* B_Contendo;
  QPushButton* B_Periodo;
  QPushButton* B_MenorIgual;
  QPushButton* B_Menor;
  QPushButton* B_MaiorIgual;
  QPushButton* B_Maior;
  QListWidget* ListFieldOrder;
  QListWidget* ListFieldOrderSelect;
  QPushButton* B_adiciona;
  QPushButton* B_Remove;
  QCheckBox* ckDesc;
  QPushButton* B_OK;
  QPushButton* B_Cancela;
  db::Query Query1;

  QString SQLCommand;  // reserved
  QString ResultCommand;
  std::vector<ParametroFiltro> ParametersValues;
  int ParametersCount = 0;
  QString Valor;  // reserved
  QString SQL_MAINTABLE;
  QString CONDICAO_EXTRA;

  // The new SQL of MainTable (its current SQL when the user cancels). Oculto runs
  // OK without showing the dialog; a condition the database refuses then leaves
  // the SQL as it was, after the error box.
  QString Filtro(db::Query& MainTable, bool Oculto);

  // The operator buttons (each appends to the condition text).
  void Comparacao(const QString& op, const QString& titulo);
  void Padrao(int tipo, const QString& titulo);  // 0 iniciado, 1 contendo, 2 finalizado
  void Periodo();
  void Anexa(const QString& texto);
  void B_adicionaClick();
  void B_RemoveClick();
  void B_OKClick();
  void B_CancelaClick();

 private:
  // Field name and type of the selected entry of ListFieldWhere; false when none.
  bool CampoSelecionado(QString& nome, db::FieldType& tipo) const;
  // The literal of value for the column, or a silent abort after the message.
  QString Literal(db::FieldType tipo, const QString& valor);
  QStringList NomesCampos() const;

  db::Query* MTable = nullptr;
  QString StrWhere;
  bool testeFalhou_ = false;
  std::vector<std::pair<QString, db::FieldType>> campos_;
};

}  // namespace varno::forms
