#pragma once
// The manifest list: the first screen of the manifest workflow and the holder of the
// current manifest, company row and access mode for its sub-screens (they read the
// datasets and public fields below through F_Romaneio). Its second tab plans one
// day's loads by delivery sector.
//
// The editor, the checks before a manifest is saved and the cancel-reason dialog are services
// given to the list when it is created (U_Romaneio_Servicos.h).
#include <QString>
#include <functional>
#include <memory>

#include "forms/C_EntryGrid2.h"
#include "manifests/U_Romaneio_Servicos.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/FormBinding.h"

namespace varno::manifests {

class TF_Romaneio;

// What opening a manifest leaves enabled on the manifest editor. An unset entry keeps
// the editor's control as it was.
struct EstadoEditorRomaneio {
  struct Opcao {
    bool definido = false;
    bool valor = false;
    void set(bool v) {
      definido = true;
      valor = v;
    }
  };
  Opcao montagemCarga;          // B_MontagemCarga
  Opcao removerPedido;          // B_RemoverPedido
  Opcao detalhesCarga;          // B_DetalhesCarga
  Opcao ordemCarregamento;      // B_AdiantarOrdemCarregamento, B_RetardarOrdemCarregamento
  Opcao transbordo;             // b_incluitransbordo, b_excluitransbordo, b_montagem
  Opcao painelPrincipal;        // Panel1, TabSheet1
  Opcao colunaMarcarPedido;     // grdCargaDBTableViewMarcarPedido (visible)
  Opcao chkTransbordo;          // chk_Transbordo
};

// The re-invoicing holder: the members of the return-bulletin screen that the
// re-invoicing routines read.
struct HolderRefaturamento {
  db::Dataset* pedido = nullptr;    // order header (Codigo_Empresa, Data_Emissao, Sequencial_regiao_venda)
  db::Dataset* veiculo = nullptr;   // the bulletin's vehicle
  db::Dataset* boletim = nullptr;   // bulletin header (id_boletim_ocorrencia_dev, PENDENTE_REFATURAMENTO, DESC_RAFATURAMENTO)
  bool manterPendente = false;      // keep the bulletin's pending flag when undoing
};

// Puts the order on the bulletin's re-invoicing manifest (created when there is none).
void GerarRomaneioRefaturamento(HolderRefaturamento& holder, double idBoletim, double sequencialPedido);
// Undoes a re-invoicing order: bulletin flag, links, items and the order itself.
void DesfazerRefaturamento(HolderRefaturamento& holder, double sequencialPedido);
// ABC1234 -> "ABC 1234"; any other text unchanged.
QString FormataPlacaRefaturamento(const QString& placa);
// The bulletin's current re-invoicing manifest, 0 when none.
double BuscarRomaneioRefaturamento(double idBoletim);

// For a grid whose rows are written as soon as they are posted: writes the pending row; when the
// write is refused (another desk changed the row meanwhile) the cached change is dropped, so the
// row shows what was read, and the error goes on.
void GravaLinhaJa(db::Dataset& d);

class TF_Romaneio : public forms::TF_EntryGrid2 {
  Q_OBJECT
 public:
  // Made by the host (executa_romaneio) and the tests; without services of its own the list
  // opens the real screens.
  explicit TF_Romaneio(QWidget* parent = nullptr, ServicosRomaneio servicos = ServicosRomaneioPadrao());
  ~TF_Romaneio() override;

  // What the list opens and checks with, and what it gives the editor it makes (the editor).
  const ServicosRomaneio& servicos() const { return servicos_; }

  // Set before showing to open the list at one manifest (OrigemAcesso 1 with the company, day
  // and number); the tests do so.
  int OrigemAcesso = 0;
  double vDataRomaneio = 0, vSequencialRomaneio = 0, vCodEmpresa = 0;
  // 1 new, 2 change: read by the editor it opens and the tests.
  int flag = 0;
  // The release box before and after the editor (written and read by the editor).
  double LiberadoNew = 0, LiberadoOld = 0;
  // True while the planning marks rows (the tests read it).
  bool Selecionando = false;

  // The datasets, declared before the sources that show them. Q_Romaneio and DS_Romaneio are
  // the current manifest of the editor, the cancel dialog and the services; Q_Empresa the company
  // row of the editor, the monitoring and Safe Trace tabs; the planning's four are read by the
  // tests; the rest are the list's own.
  db::Query Q_Romaneio;
  db::UpdateSql Upd_Romaneio;
  db::Query Q_Empresa;
  db::Query Q_CancelaRomaneio;
  db::Query Q_SetorEntrega;
  db::Query Q_PedidoDisponivel;
  db::Query Q_RomaneioPlanejado;
  db::UpdateSql Upd_RomaneioPlanejado;
  db::Query Q_PedidoRomaneioPlanejado;
  ui::DataSource DS_Romaneio{&Q_Romaneio};
  ui::DataSource DS_Empresa{&Q_Empresa};
  ui::DataSource DS_SetorEntrega{&Q_SetorEntrega};
  ui::DataSource DS_PedidoDisponivel{&Q_PedidoDisponivel};
  ui::DataSource DS_RomaneioPlanejado{&Q_RomaneioPlanejado};
  ui::DataSource DS_PedidoRomaneioPlanejado{&Q_PedidoRomaneioPlanejado};

  // The controls and tabs are reached by name: componentRef<…>("grdRomaneio").

  // The company chosen in the company box, 0 when none (the editor, the tests).
  double EmpresaSelecionada() const;
  // Selects the company in the box and the current row of Q_Empresa (the tests).
  void SelecionaEmpresa(double codigo);
  // Reads the list again (the tests, after changing manifests behind it).
  void B_LocalizaClick();
  // The planning's refreshes and marks (the planning's own refresh guard, the tests).
  void AtualizaSetoresEntrega();
  void AtualizaPedidosDisponiveis();
  void AtualizaRomaneiosPlanejados();
  void MarcaRegistros(db::Dataset& dataset, int modo);
  void edtplanDataBaseExit();
  // The datasets the tabs' forms name by role (the tests bind each form with them).
  ui::DataSourceRoles papeis();
  // The text and background of one row (the tests read it).
  void CorDaLinha(int row, QColor& texto, QColor& fundo) const;

 private:
  // ---- handlers ----
  void FormCreate();
  void FormShow();
  void FormDestroy();
  void B_NovoClick();
  void B_AlteraClick();
  void B_ExcluiClick();
  void B_PrintClick();
  void B_LegendaClick();
  void b_RomaneioClick();
  void combo_empresasCloseUp();
  void Q_RomaneioAfterOpen();
  void Q_RomaneioAfterInsert();
  void Q_RomaneioBeforeDelete();
  void Q_RomaneioAfterScroll();
  void PageControl1Change();
  void cxPageControl1Change();
  void btnAdicionarRomaneioClick();
  void btnAdicionarPedidosRomaneioClick();
  void btnRemoverPedidosRomaneioClick();
  void btnAdiantaOrdemPedidoClick();
  void btnAtrasaOrdemPedidoClick();
  void edtplanDataEntregaFinalExit();
  void ckbplanDataEntregaClick();
  void rgdFiltroIdentificarClientesClick();

  // ---- routines ----
  bool PermiteCancelarRomaneio();
  bool ValidaRomaneioSemPedidos(double romaneio);
  void CancelarRomaneio(double motivo, double romaneio);
  EstadoEditorRomaneio EstadoEditorAltera();
  void SelecionaRomaneioPlanejado();
  void AtualizaPedidosRomaneioPlanejado();
  void InserirRomaneioSetor(const QString& texto, double setor);
  // False (after saying why) when another user took the order since the list was read.
  bool AtribuirPedidoPlanejado(double ordem, double pedido, double romaneio);
  bool RemoverPedidoPlanejado(double pedido);
  bool PlanejamentoAtivo() const;

  void preparaDatasets();
  QWidget* montaAbaRomaneios();
  QWidget* montaAbaPlanejamento();
  void montaGradeRomaneio();
  void preencheEmpresas();
  void setPeriodo(double inicial, double final);
  void aplicaBotoesLinha();
  void abreEditor(bool novo, const EstadoEditorRomaneio& estado);

  // The controls of the list's forms and those made here.
  struct Componentes;
  std::unique_ptr<Componentes> ui_;
  ServicosRomaneio servicos_;
};


extern TF_Romaneio* F_Romaneio;

}  // namespace varno::manifests
