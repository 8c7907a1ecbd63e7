#pragma once
// The manifest editor: the record editor of one loading manifest. It does not own its
// record: the manifest list opens it on its own Q_Romaneio, and every header control is
// bound to the list's DS_Romaneio. Company, company row and access mode come from the list
// that opened it (each list has its own editor), never from the last list created.
//
// The screens it opens (assembly, loading-order moves, the order editor, the warehouse file)
// and its header searches are services the list gives it when it makes it.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "forms/C_DetailGrid2.h"
#include "manifests/CamposRomaneio.h"
#include "manifests/U_RomaneioValidacao.h"
#include "manifests/U_Romaneio_Servicos.h"
#include "platform/db/DateTime.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/FormBinding.h"

class QTabWidget;
class QWidget;

namespace varno::manifests {

class TF_Romaneio;
struct EstadoEditorRomaneio;

class TF_Romaneio_Detalhe : public forms::TF_DetailGrid2 {
  Q_OBJECT
 public:
  // Made by the list (AbreEditorRomaneio) with the services the list was given.
  TF_Romaneio_Detalhe(QWidget* parent, ServicosEditorRomaneio servicos);
  ~TF_Romaneio_Detalhe() override;

  // What the editor opens and searches with (the transshipment child's editor, the checks
  // before saving and the customers' tax-registry check use them too).
  const ServicosEditorRomaneio& servicos() const { return servicos_; }

  // The list this editor belongs to (set by AbreEditorRomaneio when the list opens the editor;
  // the list owns its editor, so it outlives it). Lista: the tests; ListaOrigem (null before
  // the first opening): the monitoring and Safe Trace tabs.
  void setLista(TF_Romaneio* l) { lista_ = l; }
  TF_Romaneio& Lista() const { return lista(); }
  TF_Romaneio* ListaOrigem() const { return lista_; }

  // State of this opening: a new manifest (the checks before saving, the tests), its number
  // (the assembly screen, the tests), and the loading-order and delivery-time settings the
  // assembly and the transshipment move follow.
  bool novo = false;
  double numero_romaneio = 0;
  double v_ordem_carregamento_romaneio = 0;
  double v_obriga_inf_horario_recebimento = 0;

  // The datasets, declared before the sources that show them. The load (Q_Pedido, Q_Peso) is
  // read again by the assembly, removal and transshipment screens; the transshipment unit builds
  // Q_RomaneioTransbordo and DS_RomaneioTransbordo; the tests read the load, the totals and the
  // certificates; the rest are the editor's own.
  db::Query Q_Pedido;
  db::UpdateSql uptPedido;
  db::Query Q_Peso;
  db::Query Q_Pesagem;
  db::Query Q_Certificado;
  db::UpdateSql UpdateSQLCertificado;
  db::Query Q_RomaneioTransbordo;
  db::Query Q_UF;
  db::Query Q_ModalidadePadrao;
  db::Query Q_TipoOperacaoTransportadora;
  db::MemTable Q_DescricaoLocal;
  ui::DataSource DS_Pedido{&Q_Pedido};
  ui::DataSource DS_Peso{&Q_Peso};
  ui::DataSource DS_Certificado{&Q_Certificado};
  ui::DataSource DS_RomaneioTransbordo{&Q_RomaneioTransbordo};
  ui::DataSource DS_UF{&Q_UF};
  ui::DataSource DS_ModalidadePadrao{&Q_ModalidadePadrao};
  ui::DataSource DS_TipoOperacaoTransportadora{&Q_TipoOperacaoTransportadora};

  // The controls, panels and tabs are reached by name: componentRef<…>("DBEdit2").

  // Handlers the tests drive by name: the load's buttons, the certificates' buttons, the
  // searches and the field exits.
  void B_MontagemCargaClick();
  void B_DetalhesCargaClick();
  void b_adiciona_certificadoClick();
  void b_exclui_certificadoClick();
  void PesquisaCampoClick(const QString& campo);
  void DBEdit2Exit();  // carrier
  void edtVeiculoExit();
  void edtMotoristaExit();
  void edtEntregadorExit();
  void edtEntregador2Exit();
  void edtRegiaoVendaExit();
  void edtSetorEntregaExit();
  void edtRomaneioMestreExit();
  void edtPesagemExit();
  void edtPedidoCTeExit();

  // The load's set of manifests and its totals, read again after the assembly, the removal
  // and the transshipment screens changed them.
  void MontaConjuntoRomaneios();
  void AbrePeso();
  // Whether the freight-document order controls are shown (the carrier issues documents):
  // the checks before saving, the tests.
  bool PedidoCTeVisivel() const;
  // The control that shows a manifest field, none for Nenhum (the checks before saving focus
  // the refused field).
  QWidget* controle(CampoRomaneio campo) const;
  // Scale weight shown in navy within 40 kg of the gross weight, red otherwise (the tests).
  static bool PesagemDentroDaTolerancia(double pesoBruto, double pesoBalanca);
  // The datasets the panels' forms name by role ("Romaneio" is the record, the list's): the
  // tests bind each form with them.
  ui::DataSourceRoles papeis(ui::DataSource* romaneio);
  // The manifest row being edited (the list's Q_Romaneio) and the list's company: the assembly,
  // removal, transshipment and re-invoicing routines, the tests.
  db::Dataset& Romaneio() const { return R(); }
  double Empresa() const { return empresa(); }

 private:
  void preparaDatasets();
  void montaGrades();
  void ligaControles();
  db::Dataset& R() const;  // the manifest row (the list's Q_Romaneio)
  TF_Romaneio& lista() const;
  double empresa() const;
  FatosCamposRomaneio leFatosCampos(const ParametrosRomaneio& parametros) const;
  void aplicaCampos(const CamposRomaneio& campos);
  void aplicaColunasCarga(const CamposRomaneio& campos);
  void aplicaRemessa(bool exportacao);
  void aplicaExpedicao(const CamposExpedicao& campos);
  void funcionarioExit(const char* codigo, const char* nome, const QString& mensagem);
  // Shows a field's refusal, focuses its control (when `foca`) and ends the action; a field
  // exit that ends keeps the focus on its own control anyway.
  [[noreturn]] void aplicaRecusa(const RecusaRomaneio& recusa, bool foca = true);

  void mostraPedidoCTe(bool visivel);
  void moveTops(int delta);
  std::vector<QWidget*> controlesMoveis() const;
  // Marks (1), unmarks (0) or inverts (2) every order of the load.
  void MarcaCarga(int modo);
  db::DateTime diaReferencia() const;
  TF_Romaneio* lista_ = nullptr;
  ServicosEditorRomaneio servicos_;
  // The controls of the editor's forms and the pages made here.
  struct Componentes;
  std::unique_ptr<Componentes> ui_;
  bool seloMovido_ = false;
  bool pedidoCTeVisivel_ = false;

  // ---- state of an opening ----
  double old_transportadora = 0;
  double V_HoraSaidaFaturamento = 0;
  int Label35_Top = 0, Label36_Top = 0, Label7_Top = 0, Label16_Top = 0, Label5_Top = 0, Label22_Top = 0,
      DBEdit14_Top = 0, DBEdit16_Top = 0, DBEdit15_Top = 0, DBEdit3_Top = 0, DBEdit7_Top = 0, b_regiao_venda_Top = 0,
      DBText8_Top = 0, DBMemo1_Top = 0, DBMemo2_Top = 0, GBExpedicao_Top = 0;


  // ---- handlers ----
  void FormShow();
  void FormClose();
  void B_GravaClick();
  void B_NovoClick();
  void DBCheckBox1Click();  // also the release box
  void rgLocalExpedicaoClick();
  void cbTipoTransporteExit();
  void edtArmazemExit();
  void edtHorarioExit(bool remessa);
  void Q_CertificadoBeforePost();

  // ---- routines ----
  void recuperarTopComponentes();
  void restaurarTopComponentes();
  void MostraPesagem();
  void DefineFrete();
  void DecideMonitoramento();
  // The candidate masters of the reference day for the list's company, with their state.
  static QString SqlRomaneioMestre();
};

extern TF_Romaneio_Detalhe* F_Romaneio_Detalhe;

// The checks a manifest row passes before it is posted (Q_Romaneio's before-post).
void ValidaRomaneioAntesDeGravar(TF_Romaneio& form);

// The editor behind the list's "&Novo"/"&Altera" (creates F_Romaneio_Detalhe when needed).
void AbreEditorRomaneio(TF_Romaneio& form, bool novo, const EstadoEditorRomaneio& estado);

}  // namespace varno::manifests
