#pragma once
// The manifest assembly screen ("Montagem do Romaneio"): the orders that may go on the
// manifest (available, assembled on other manifests, re-deliveries, whole delivery sectors)
// above, the manifest's load below; adding and removing call the PKG_PEDIDO routines order by
// order. Also the filter of the upper list, the holiday view and the items view, which the
// transshipment order mover uses too.
//
// The opener hands over the manifest in a ContextoMontagem; the screen reads no other form.
// The layout is in form files: the body (U_MontagemRomaneio.ui), its two pages
// (U_MontagemRomaneioAvulso.ui, U_MontagemRomaneioSetor.ui) and the two dialogs
// (U_MontagemRomaneioFeriados.ui, U_MontagemRomaneioItens.ui); the filter's rules are in
// U_MontagemFiltro.cpp, the dialogs in U_MontagemRomaneioDialogos.cpp.
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "common/ClienteInadimplente.h"
#include "forms/C_Form.h"
#include "manifests/U_MontagemRegras.h"
#include "manifests/U_MovimentoPedido.h"
#include "platform/db/DateTime.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/DataSource.h"

class QComboBox;
class QWidget;

namespace varno::ui {
class DataGrid;
class DataSourceRoles;
}

namespace varno::manifests {

// The manifest an assembly screen works on and what it needs of its opener.
struct ContextoMontagem {
  double romaneio = 0;
  double empresa = 0;
  db::DateTime data;       // the manifest's DATA (billing-preference filter)
  db::DateTime dataSaida;  // DATA_SAIDA (holiday counts)
  QString situacao;
  double ordemCarregamentoRomaneio = 0;
  double obrigaHorarioRecebimento = 0;
  // Called after the load changed (the editor reopens its totals).
  std::function<void()> cargaAlterada;
  // The editor's totals dataset shown in the totals panel (may be null).
  db::Dataset* totais = nullptr;
  // The load is a transshipment child (the mover's orders mode): no re-delivery tab, no
  // routing lock, the load sorted by order number, assembled orders newest first.
  bool transbordo = false;
};

// The criteria of the upper list's filter ('E' or 'R' order-entry mode changes the list).
struct FiltroCriterio {
  int posicao = -1;  // position in the criteria box
  db::Value chave;   // chosen value (null: none)
};
// The criteria box's items for the order-entry filter mode.
QStringList ItensCriterio(const QString& filtroDigitacao);
// Whether the criterion at that position restricts the list in that mode.
bool CriterioAplica(const QString& filtroDigitacao, int posicao);
// The lookup query of a criterion (CHAVE, DESCRICAO; param CODIGO_EMPRESA); empty for none.
std::string SqlValoresCriterio(const QString& filtroDigitacao, int posicao);
// The condition on the list's columns (alias V) with the bound value :nome; empty for none.
QString CondicaoCriterio(const QString& filtroDigitacao, int posicao, const QString& nome);

class TF_Romaneio_Detalhe_Pedido_Romaneio_Feriado : public forms::TF_Single_Form {
  Q_OBJECT
 public:
  explicit TF_Romaneio_Detalhe_Pedido_Romaneio_Feriado(QWidget* parent = nullptr);
  ~TF_Romaneio_Detalhe_Pedido_Romaneio_Feriado() override;
  void mostra(db::Dataset& feriados, db::Dataset& feriadosCarga);

 private:
  struct Componentes;
  std::unique_ptr<Componentes> ui_;
};
extern TF_Romaneio_Detalhe_Pedido_Romaneio_Feriado* F_Romaneio_Detalhe_Pedido_Romaneio_Feriado;

class TF_Romaneio_Detalhe_Itens_Pedido : public forms::TF_Single_Form {
  Q_OBJECT
 public:
  explicit TF_Romaneio_Detalhe_Itens_Pedido(QWidget* parent = nullptr);
  ~TF_Romaneio_Detalhe_Itens_Pedido() override;
  db::Query Q_Itens_Pedido;
  ui::DataSource DS_Itens_Pedido{&Q_Itens_Pedido};
  void abre(double pedido);
  // The data sources the dialog's form names by role.
  ui::DataSourceRoles papeis();

 private:
  struct Componentes;
  std::unique_ptr<Componentes> ui_;
};
extern TF_Romaneio_Detalhe_Itens_Pedido* F_Romaneio_Detalhe_Itens_Pedido;

class TF_Romaneio_Detalhe_Pedido_Romaneio : public forms::TF_Single_Form {
  Q_OBJECT
 public:
  explicit TF_Romaneio_Detalhe_Pedido_Romaneio(QWidget* parent = nullptr);
  ~TF_Romaneio_Detalhe_Pedido_Romaneio() override;

  // ---- public fields ----
  ContextoMontagem contexto;
  bool permitiAdicionarPedido = true;
  QString filtroDigitacao;
  QString usuarioInclusaoRomaneio;
  db::DateTime dataInclusaoRomaneio;

  // ---- datasets ----
  db::Query Q_Pedido_Disponivel;
  db::Query Q_Reentregas;
  db::Query Q_Pedido_Setor;
  db::Query Q_Carga;
  db::Query Q_Feriado;
  db::Query Q_Feriado_Carga;
  db::Query Q_Valor1, Q_Valor2;
  db::UpdateSql UpdateVazio;  // the lists' rows taken off the screen are never written
  ui::DataSource DS_Pedido_Disponivel{&Q_Pedido_Disponivel};
  ui::DataSource DS_Reentregas{&Q_Reentregas};
  ui::DataSource DS_Pedido_Setor{&Q_Pedido_Setor};
  ui::DataSource DS_Carga{&Q_Carga};

  // The data sources the window's forms name by role.
  ui::DataSourceRoles papeis();

  // ---- handlers ----
  void FormShow();
  void FormClose();
  void PageControl1Change();
  void PageControl2Change();
  void b_adicionaClick();
  void b_removeClick();
  void b_ordemClick();
  void B_ItensClick(ui::DataGrid* origem = nullptr);
  void b_FeriadosClick();
  void CheckBox1Click();
  void CheckBox2Click();
  void Criterio1Click();
  void Criterio2Click();
  void LookupValor1CloseUp();
  void LookupValor2CloseUp();
  void b_executaClick();
  void habilitaBotoes();
  bool permiteAlterarCarga();
  void validaAlteracaoCarga();
  // Selects every row of a grid (the "Seleciona Todos" items).
  static void selecionaTodos(ui::DataGrid* g);
  // The selected rows of a grid, in selection order.
  static std::vector<int> linhasSelecionadas(ui::DataGrid* g);
  // The rows an addition takes: the selection (the mover: else the current row).
  std::vector<int> linhasParaAdicionar(ui::DataGrid* g) const;

  // The overdue-customer check; the outcome goes to the two public fields.
  bool validaClienteInadimplenteRomaneio(double codigoCliente, double codigoEmpresa);

  // The text the upper list is built from (current tab's).
  const std::string& sqlPedidoDisponivel() const { return sql_pedido_disponivel; }
  Roteirizacao roteirizacao;
  // The manifest as the screen read it when shown: a move refuses once it was closed meanwhile.
  EstadoRomaneio romaneioVisto;

 private:
  // The controls of the window's forms and those made here (tool bar, pop-up items).
  struct Componentes;
  std::unique_ptr<Componentes> ui_;
  void colunasDasListas();
  void menusDasListas();
  void abreCarga(std::optional<double> posicionaEm = std::nullopt);
  void abreReentregas();
  void abreSetor();
  void atualizaTotais();
  void criterioClick(QComboBox* criterio, QComboBox* valor, db::Query& q, FiltroCriterio& f);
  void valorCloseUp(QComboBox* criterio, QComboBox* valor, FiltroCriterio& f);
  void reconstroiCriterios();
  void nenhumSelecionado(const QString& primeiraLinha, QWidget* aba, ui::DataGrid* grade);
  void tiraLinhas(db::Query& q, ui::DataGrid* g, const std::vector<int>& linhas);
  bool montados() const;
  // What the user saw of a list row, for a move from it (`adicionando`: onto this manifest).
  Visto vistoNaLista(db::Query& lista, int linha, bool adicionando);
  // The mover's orders mode: the child's lists drop these columns.
  void ajustaColunasTransbordo();
  // The base text of the upper list: the first-display text until the list is switched.
  enum class Lista { Inicial, Disponivel, Montado };
  std::string textoLista(Lista l) const;
  Lista lista_ = Lista::Inicial;
  QPointer<TF_Romaneio_Detalhe_Pedido_Romaneio_Feriado> feriado_;  // this screen's holiday dialog
  std::string sql_pedido_disponivel;
  // The column each order list was last sorted by (a title click); the list keeps it through
  // the filter and the tab changes that rebuild its statement.
  QString ordemDisponiveis_, ordemMontados_;
  void ordenaPorTitulo(ui::DataGrid* grade, int coluna);
  FiltroCriterio filtro1, filtro2;
};
extern TF_Romaneio_Detalhe_Pedido_Romaneio* F_Romaneio_Detalhe_Pedido_Romaneio;

// The manifest editor's "Montagem": fills the context from the editor and shows the screen.
class TF_Romaneio_Detalhe;
void AbreMontagemRomaneio(TF_Romaneio_Detalhe& ed);

}  // namespace varno::manifests
