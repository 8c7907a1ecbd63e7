#pragma once
// Building a manifest from the order list ("&Gerar Romaneio"): the closed orders without
// manifest on the left, the orders of one manifest on the right. Every move of an order is
// its own statement with COMMIT, so an error leaves the orders handled before it in place.
//
// TF_AdicionaPedidoRomaneioCarregamento (the loading variant) derives from this form and
// changes only what `carregamento` switches. The layout is in U_AdicionaPedidoRomaneio.ui;
// what the form writes is in U_AdicionaPedidoRomaneioGravacao.cpp.
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "forms/C_Form5.h"
#include "manifests/U_MovimentoPedido.h"
#include "platform/db/Query.h"
#include "platform/ui/DataSource.h"

namespace varno::ui {
class DataGrid;
class DataSourceRoles;
}
namespace varno::orders {
class TF_DigitacaoPedido;
}

namespace varno::manifests {

class TF_AdicionaPedidoRomaneio : public forms::TF_Single_Form5 {
  Q_OBJECT
 public:
  explicit TF_AdicionaPedidoRomaneio(QWidget* parent = nullptr);
  ~TF_AdicionaPedidoRomaneio() override;

  // ---- public fields ----
  QString vFiltro_digitacao_pedido;
  QString sequencial_romaneio;
  int codigo_empresa = 0;
  int ordem = 0;
  int ordem_carregamento = 0;
  int count = 0;
  std::vector<double> sequencialPedidosIncluir;  // grows with the action (no 1000-key limit)
  QString clausula_in;
  bool existe_romaneio = false;
  int sequencial_pedido = 0;

  // ---- datasets ----
  db::Query Q_Pedidos;
  ui::DataSource DS_Pedidos;
  db::Query Q_Pedido_Romaneio;
  ui::DataSource DS_Pedido_Romaneio;
  db::Query Q_PedidosRegiao;  // SQL holders (the order list fills "/*FILTRO_PEDIDOS*/")
  db::Query Q_PedidosEquipe;
  db::Query Q_PedidoRegiaoFiltroData;
  db::Query Q_PedidoEquipeFiltroData;

  // The data sources the form names by role.
  ui::DataSourceRoles papeis();

  // ---- handlers ----
  void FormShow();
  void b_AdicionaClick();
  void b_Adiciona_TodosClick();
  void b_RemoveClick();
  void b_Remove_TodosClick();
  void b_SobeClick();
  void b_DesceClick();
  void b_enviarClick();
  void b_RomaneioClick();
  void chkMeusPedidosClick();
  void CHK_FiltroDataClick();
  void B_FiltrarClick();
  void FormCloseQuery(bool& canClose);
  void Q_Pedido_RomaneioAfterScroll();
  // Title click: the list's statement sorted by the column's field.
  void OrdenaColuna(db::Query& q, ui::DataGrid* grid, int column);

  // Grid selection by order key, in the given order (the grids' CTRL-click selection).
  void selecionaPedidos(const std::vector<double>& chaves);
  void selecionaPedidosRomaneio(const std::vector<double>& chaves);
  std::vector<double> pedidosSelecionados() const;
  std::vector<double> pedidosRomaneioSelecionados() const;

  // Opens the orders of a manifest on the right side (the "Romaneio" button after its search).
  void abreRomaneio(double romaneio);

 protected:
  bool carregamento = false;  // the loading variant
  void configuraVariante();

 private:
  // The controls of the form and the tool bar's buttons.
  struct Componentes;
  std::unique_ptr<Componentes> ui_;
  void colunasDasListas();
  QString FSQLRomaneio;
  bool FIsRegiao = false;
  bool FIsEquipe = false;

  // routines
  void CriaOuEscolheRomaneio();
  db::Value ObjetoCustoPedido(double pedido);
  void IncluiPedidosRomaneio(const std::vector<double>& chaves, const QString& romaneio);
  void IncluiPedidosRomaneioCarregamento(const std::vector<double>& chaves, const QString& romaneio);
  void gravaPedidosRomaneio(orders::TF_DigitacaoPedido& l, const std::vector<double>& chaves, const QString& romaneio);
  // What the user saw of row r of the available list.
  Visto vistoDisponivel(int r);
  // The manifest as this form read it when it became the form's manifest.
  void registraRomaneioVisto();
  EstadoRomaneio romaneioVisto_;
  void AtualizaBotaoRomaneio();
  void BloqueiaRomaneioRoteirizado(double romaneio);
  void ValidaRomaneioRoteirizado(double romaneio);
  bool romaneioRoteirizadoBloqueado(double romaneio, QString* roteirizador);
  void DefineParametrosPedidos();
  void ReposicionaRegistro();

  void abrePedidos();
  void abrePedidosRomaneio();
  void AdicionaPedidos(const std::vector<double>& chaves);
  void renumeraRomaneio();
  void atualizaPeso();
  void atualizaBotoesLista();
  // semLotes: orders that have batch rows now are refused (the loading variant's "<<").
  void removePedidos(const std::vector<double>& chaves, bool semLotes);
  void limpaLadoRomaneio();
  void excluiRomaneioVazio();
  void moveOrdem(bool adianta);
  double romaneioAtual() const;
  bool ehMarchant(int row) const;
  int linhaPedido(double chave) const;
  QString mensagemMarchantAberto() const;
  db::Value periodoInicial() const;
  db::Value periodoFinal() const;
};

extern TF_AdicionaPedidoRomaneio* F_AdicionaPedidoRomaneio;

// The statement cut at its "/* Clausula ORDER BY */" line (one appended after a
// "/* Clausula WHERE */" line when missing) and sorted by the quoted field.
std::string OrdenaTexto(const std::string& sql, const QString& campo);

// Installs the two forms behind the order list's "&Gerar Romaneio".
void RegistraGerarRomaneio();

}  // namespace varno::manifests
