#pragma once
// What the word-search dialogs share: the condition of an operator, the rewrite
// of the query's SQL at the "/* Clausula WHERE */" and "/* Clausula ORDER BY */"
// markers, and the layout of the dialogs (word, column, operator, letter case,
// grid, OK / Cancel / search buttons).
//
// The typed word never enters the SQL text: it is the bound parameter
// :PALAVRA_PESQUISA. A column name does enter it (quoted), so it is taken only
// from the query's own field list.
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/db/Query.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/Form.h"

class QAction;
class QComboBox;
class QFrame;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace varno::forms {

enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

// Name of the bound parameter that carries the typed word.
inline constexpr const char* kParametroPalavra = "PALAVRA_PESQUISA";

// The condition of an operator: "LIKE :PALAVRA_PESQUISA" (or "= ..." etc.) and the
// value the parameter gets (the word trimmed, with % where the operator needs it).
struct PredicadoPesquisa {
  QString condicao;
  QString valor;
};
// Operators: "Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>".
// Throws std::invalid_argument for any other text.
PredicadoPesquisa Predicado(const QString& operador, const QString& valor);

// An identifier in double quotes, inner quotes doubled.
QString AspasDuplas(const QString& nome);

// A column of the query, as the allow-list of names that may enter the SQL.
struct ColunaPesquisa {
  QString nome;
  db::FieldType tipo = db::FieldType::Unknown;
};
std::vector<ColunaPesquisa> ColunasDe(const db::Dataset& ds);
// The column named exactly nome; throws std::runtime_error when the query has none.
const ColunaPesquisa& ColunaPermitida(const std::vector<ColunaPesquisa>& colunas, const QString& nome);

enum class CaixaPesquisa { Maiusculas, Minusculas, Identico };

// The WHERE line of a word search: "WHERE " + column expression + " " + condition,
// and the parameter value. Upper/Lower case as chosen; a column that is not text
// is read through TO_CHAR where it is compared as text (the server does not
// convert numbers to text by itself).
struct PesquisaPalavra {
  QString linhaWhere;
  QString valor;
};
PesquisaPalavra MontaPesquisaPalavra(const ColunaPesquisa& coluna, CaixaPesquisa caixa, const QString& operador,
                                     const QString& palavra);

// Field at 0-based position i of the result; a clear error when there is none.
const db::Field& CampoResultado(const db::Dataset& ds, int i);

// Index of the last line containing marker; -1 when none.
int UltimaLinhaCom(const db::SqlText& sql, const char* marker);

// The word search over the query's SQL lines: the previous condition (from the
// WHERE marker up to the ORDER BY marker) goes, the marker and the new WHERE line
// take its place, the parameter gets its value. The query is left closed.
// Returns the index of the WHERE line.
int AplicaPesquisaPalavra(db::Query& q, const std::vector<ColunaPesquisa>& colunas, const QString& coluna,
                          CaixaPesquisa caixa, const QString& operador, const QString& palavra);

// Title-click sort: the last "/* Clausula ORDER BY */" line and every line after it
// go, then that marker and "ORDER BY " + the quoted field. Always ascending.
void AplicaOrdemTitulo(db::Query& q, const std::vector<ColunaPesquisa>& colunas, const QString& campo);

// Hourglass cursor for the life of the object (restored also on error).
class CursorAmpulheta {
 public:
  CursorAmpulheta();
  ~CursorAmpulheta();
  CursorAmpulheta(const CursorAmpulheta&) = delete;
  CursorAmpulheta& operator=(const CursorAmpulheta&) = delete;
};

// The layout and handlers that TF_PesquisaGlobal2, TF_PesquisaGlobal5 and
// TF_PesquisaGlobal5Report share. The search button is B_Localiza ("&Localizar")
// or B_Pesquisa ("&Pesquisar"), as each dialog names it.
class TF_PesquisaPalavraBase : public ui::Form {
  Q_OBJECT
 public:
  QFrame* Panel1;
  QLineEdit* Word_Search;
  QMenu* PopupMenu2;
  QAction* Localizar1;
  QComboBox* ComboBox1;
  QComboBox* ComboBox2;
  QRadioButton* RadioMaiuscula;
  QRadioButton* RadioMinuscula;
  QRadioButton* RadioIdentico;
  ui::DataGrid* DBGrid1;
  QFrame* Panel_ToolBar;
  QWidget* ToolBar2;
  QPushButton* B_OK;
  QPushButton* B_Cancela;
  QPushButton* B_Tabela;
  db::Query Query;
  ui::DataSource DataSource1;
  QMenu* PopupMenu1;
  QAction* Pesquisar1;
  QAction* OK1;
  QAction* Cancela1;

  // Reserved for callers.
  int ResultField = 0;
  bool WordSearch = false;
  QWidget* TableForm = nullptr;

  PredicadoPesquisa Predicado(const QString& operador, const QString& valor) const {
    return forms::Predicado(operador, valor);
  }
  // The case option of the radio buttons.
  CaixaPesquisa Caixa() const;

  void B_OKClick();
  void B_CancelaClick();
  void OK1Click();
  void Cancela1Click();
  void Pesquisar1Click();
  void Localizar1Click();
  void Word_SearchChange();
  void DBGrid1TitleClick(int column);
  void B_SairClick() { close(); }
  void B_SairClick2() { close(); }

 protected:
  TF_PesquisaPalavraBase(QWidget* parent, const QString& botaoPesquisa, const QString& legendaPesquisa,
                         const QString& legendaMenuPesquisa, const QStringList& operadores);
  // The dialog's search (B_LocalizaClick / B_PesquisaClick).
  virtual void Pesquisa() = 0;
  // The query's columns, taken when the dialog opens its query.
  void GuardaColunas() { colunas_ = ColunasDe(Query); }
  // Fills ComboBox1 with the query's column names.
  void PreencheColunas();
  // Rewrites and opens the query for the typed word (steps 1 to 4 of the search).
  int ExecutaPesquisaPalavra();
  // Grid column -> field name ("" when none).
  QString CampoDaColuna(int column) const;

  QPushButton* B_Busca;  // B_Localiza or B_Pesquisa
  std::vector<ColunaPesquisa> colunas_;
  int Tag = 0;
};

}  // namespace varno::forms
