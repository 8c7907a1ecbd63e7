// The real screens and checks behind the manifest list's and editor's services.
#include "manifests/U_Romaneio_Servicos.h"

#include <memory>

#include "forms/U_PesquisaGlobal.h"
#include "forms/U_PesquisaGlobal5.h"
#include "lookup/U_ExpedicaoNovoConsultaClienteSefaz.h"
#include "manifests/U_InformaMotivoCancelamento.h"
#include "manifests/U_MontagemRomaneio.h"
#include "manifests/U_RemocaoPedidoRomaneio.h"
#include "manifests/U_Romaneio.h"
#include "manifests/U_Romaneio_Arquivo.h"
#include "manifests/U_Romaneio_Detalhe.h"
#include "orders/U_DigitacaoPedido.h"
#include "orders/U_DigitacaoPedidoDetalhe.h"
#include "platform/ui/Prompts.h"

namespace varno::manifests {

void TelaIndisponivel() { ui::prompts().information(QStringLiteral("Tela não disponível nesta versão.")); }

namespace {

// Opens the order's own editor through the order list form, which is published in the global
// `F_DigitacaoPedido` while the editor is in use. `ConsultaPedidoRomaneio` has to run before
// `AbreDetalhePedido`, because the editor works on the order that the list form holds.
void abrePedido(TF_Romaneio_Detalhe& ed, const PedidoCarga& p) {
  // The order list form only holds the order: created hidden, freed after the editor,
  // also when an error escapes.
  auto lista = std::make_unique<orders::TF_DigitacaoPedido>(&ed);
  // The member initializer saves the global before the assignment below replaces it. `volta` is
  // declared after `lista`, so it is destroyed first: the global points back to the former form
  // before the temporary one is freed, also when an error escapes.
  struct Volta {
    orders::TF_DigitacaoPedido* anterior = orders::F_DigitacaoPedido;
    ~Volta() { orders::F_DigitacaoPedido = anterior; }
  } volta;
  orders::F_DigitacaoPedido = lista.get();
  lista->origem = QStringLiteral("CO");
  lista->ConsultaPedidoRomaneio(p.codigoEmpresa, p.sequencialPedido, p.regiaoVenda, p.dataEmissao);
  orders::AbreDetalhePedido(*lista, false);
}

ResultadoConsultaSefaz consultaClientesSefaz(TF_Romaneio& lista, double romaneio) {
  // The dialog lives as long as the result can still ask it about orders left unchecked.
  std::shared_ptr<lookup::TF_ExpedicaoNovoConsultaClienteSefaz> dlg(
      new lookup::TF_ExpedicaoNovoConsultaClienteSefaz(&lista),
      [](lookup::TF_ExpedicaoNovoConsultaClienteSefaz* d) { delete d; });
  dlg->romaneioConsulta = romaneio;
  dlg->showModal();
  ResultadoConsultaSefaz r;
  r.bloqueado = dlg->bloqueado;
  r.qtdeNaoConsultado = dlg->qtdeNaoConsultado;
  r.sMsg = dlg->sMsg;
  // The lambda holds its own copy of `dlg`, so the dialog outlives this function and is deleted
  // when the last copy of the result's function goes.
  r.validarPedidosSemConsulta = [dlg] { return dlg->validarPedidosSemConsulta(); };
  return r;
}

// The host's shared search dialogs when it made them, else one of the editor's own.
db::Value pesquisa(TF_Romaneio_Detalhe& ed, const PesquisaCampo& p) {
  // `proprio` stays empty when the shared dialog exists; otherwise it owns a private dialog until
  // the return, after the value has been taken. `defaultField` has no part in this branch.
  if (p.dialogo == PesquisaCampo::Dialogo::Global) {
    std::unique_ptr<forms::TF_PesquisaGlobal> proprio;
    forms::TF_PesquisaGlobal* dlg = forms::F_PesquisaGlobal;
    if (!dlg) {
      proprio.reset(new forms::TF_PesquisaGlobal(&ed));
      dlg = proprio.get();
    }
    // The old statement is closed before its text is replaced, and the values are bound last
    // because `paramByName` looks for names of the new text.
    dlg->Query.close();
    dlg->Query.sql() = p.sql.toStdString();
    for (const auto& [nome, valor] : p.params) dlg->Query.paramByName(nome).setValue(valor);
    dlg->WordSearch = true;
    dlg->ResultField = p.resultField;
    return dlg->Open();
  }
  std::unique_ptr<forms::TF_PesquisaGlobal5> proprio;
  forms::TF_PesquisaGlobal5* dlg = forms::F_PesquisaGlobal5;
  if (!dlg) {
    proprio.reset(new forms::TF_PesquisaGlobal5(&ed));
    dlg = proprio.get();
  }
  return dlg->Open(p.sql, p.resultField, p.defaultField, 1, forms::pgWordSearch, QString(), p.params);
}

}  // namespace

// Each call builds a fresh set from plain functions and lambdas that capture nothing, so the set
// may be copied and kept without tying it to the life of a form. The form concerned arrives as an
// argument of each call.
ServicosRomaneio ServicosRomaneioPadrao() {
  ServicosRomaneio s;
  s.editorRomaneio = &AbreEditorRomaneio;
  s.validaRomaneio = &ValidaRomaneioAntesDeGravar;
  s.motivoCancelamento = [](TF_Romaneio& f) {
    // The dialog lives on the stack, so it is gone as soon as the chosen reason has been returned.
    TF_InformaMotivoCancelamento dialogo(&f);
    return dialogo.MotivoCancelamento();
  };
  s.consultaClientesSefaz = &consultaClientesSefaz;
  s.editor.abreMontagem = &AbreMontagemRomaneio;
  s.editor.removePedidos = &RemovePedidosRomaneio;
  s.editor.moveOrdemCarregamento = &MoveOrdemCarregamentoRomaneio;
  s.editor.abrePedido = &abrePedido;
  s.editor.arquivoArmazem = [](TF_Romaneio_Detalhe& ed, bool envia) {
    envia ? EnviarArquivoClick(ed) : SalvarArquivoClick(ed);
  };
  s.editor.pesquisa = &pesquisa;
  return s;
}

}  // namespace varno::manifests
