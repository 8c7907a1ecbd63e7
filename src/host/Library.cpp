// The library's entry points: load sequence, DBSync, executa_romaneio, the
// freight-bill exports and LibExit.
#include "host/Library.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "common/Configuracao.h"
#include "approvals/U_LiberacaoPreco.h"
#include "approvals/U_LiberacaoPrecoDetalhe.h"
#include "approvals/U_Solicita_Alteracao_Limite_Credito.h"
#include "approvals/U_Solicita_Alteracao_Limite_Credito_Detalhe.h"
#include "common/RotinasBanco.h"
#include "forms/U_PesquisaGlobal.h"
#include "forms/U_PesquisaGlobal2.h"
#include "forms/U_PesquisaGlobal5.h"
#include "forms/U_PesquisaGlobal5Report.h"
#include "freightbill/FreteCTRC.h"
#include "host/DataModule_Library.h"
#include "host/U_Erro.h"
#include "host/varno_library.h"
#include "manifests/U_Romaneio.h"
#include "manifests/U_AdicionaPedidoRomaneio.h"
#include "manifests/U_Romaneio_Detalhe.h"
#include "monitoring/SafeTrace.h"
#include "orders/U_DigitacaoPedidoAcoes.h"
#include "orders/U_DigitacaoPedidoCancelamento.h"
#include "orderitems/EditorItensPedido.h"
#include "orders/U_DigitacaoPedidoDetalhe.h"
#include "payment/CieloCheckout.h"
#include "payment/U_HistoricoTransacaoPagamento.h"
#include "platform/i18n/Language.h"
#include "platform/i18n/QtTranslations.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DateEntry.h"
#include "platform/ui/Prompts.h"

using namespace varno;
using varno::forms::F_PesquisaGlobal;
using varno::forms::F_PesquisaGlobal2;
using varno::forms::F_PesquisaGlobal5;
using varno::forms::F_PesquisaGlobal5Report;
using varno::host::DataModule_Library;
using varno::host::F_Erro;
using varno::manifests::F_Romaneio;

namespace varno::host {

namespace {

bool g_loaded = false;
LocalClock g_clock;

// Objects the application object owns until the library is unloaded (the report
// search dialog, modeless manifest lists).
std::vector<QPointer<QObject>>& applicationOwned() {
  static std::vector<QPointer<QObject>> owned;
  return owned;
}

template <class T>
void freeGlobal(T*& global) {
  T* obj = global;
  global = nullptr;
  delete obj;
}

// Unloading the library frees what the application object still owns.
struct Unloader {
  ~Unloader() {
    if (!QCoreApplication::instance()) return;
    for (auto& p : applicationOwned()) delete p.data();
    applicationOwned().clear();
    F_PesquisaGlobal5Report = nullptr;
  }
} g_unloader;

// Errors must not cross the C boundary: they reach the error dialog instead.
template <class F>
void atBoundary(F&& f) {
  try {
    f();
  } catch (const ui::Abort&) {
  } catch (...) {
    ui::handleError(std::current_exception());
  }
}

}  // namespace

bool Loaded() { return g_loaded; }

// Every outside-service call ends at its deadline and refuses an answer over the cap;
// both come from the settings ("net/deadline_ms", "net/max_answer_bytes") when set.
void AplicaLimitesRede() {
  net::Limits limites = net::defaultLimits();
  bool ok = false;
  qlonglong prazo = common::setting(QStringLiteral("net/deadline_ms")).toLongLong(&ok);
  if (ok && prazo > 0) limites.deadline = std::chrono::milliseconds(prazo);
  qulonglong cap = common::setting(QStringLiteral("net/max_answer_bytes")).toULongLong(&ok);
  if (ok && cap > 0) limites.maxAnswerBytes = static_cast<std::size_t>(cap);
  net::setDefaultLimits(limites);
}

// The price-release command of the order items opens the price-release editor through the
// hidden price-release list: on the release tied to the item, or on a new one filled from it.
class LiberacaoPrecoDoPedido : public orderitems::ListaLiberacaoPreco {
 public:
  void abre(double empresa, const orderitems::LiberacaoItem& d, std::optional<double> existente) override {
    std::unique_ptr<approvals::TF_LiberacaoPreco> propria;
    approvals::TF_LiberacaoPreco* lista = approvals::F_LiberacaoPreco;
    if (!lista) {
      propria = std::make_unique<approvals::TF_LiberacaoPreco>();
      lista = propria.get();
    }
    const int i = lista->DBLookupComboBox1->findData(empresa);
    if (i >= 0) lista->DBLookupComboBox1->setCurrentIndex(i);
    approvals::TLiberacaoTelaPedido t;
    t.CODIGO_CLIENTE = d.CODIGO_CLIENTE;
    t.CODIGO_EMPRESA = d.CODIGO_EMPRESA;
    t.CODIGO_REPRESENTANTE = d.CODIGO_REPRESENTANTE;
    t.SEQUENCIAL_TABELA_PRECO = d.SEQUENCIAL_TABELA_PRECO;
    t.NUMERO_TABELA = d.NUMERO_TABELA ? QString::number(static_cast<long long>(d.NUMERO_TABELA)) : QString();
    t.CODIGO_PRODUTO = d.CODIGO_PRODUTO.toDouble();
    t.PRECO_LIBERADO = d.PRECO_LIBERADO;
    if (!d.DATA.isNull()) t.DATA = d.DATA.asDateTime();
    t.SEQUENCIAL_ITEM_PEDIDO = d.SEQUENCIAL_ITEM_PEDIDO;
    t.PESO_MINIMO_LIBERACAO = d.PESO_MINIMO_LIBERACAO;
    t.SEQUENCIAL_CONDICAO_PAGAMENTO = d.SEQUENCIAL_CONDICAO_PAGAMENTO;
    t.CODIGO_CONDICAO_PAGAMENTO =
        d.CODIGO_CONDICAO_PAGAMENTO ? QString::number(static_cast<long long>(d.CODIGO_CONDICAO_PAGAMENTO)) : QString();
    struct Esvazia {
      ~Esvazia() {
        if (approvals::F_LiberacaoPrecoDetalhe) approvals::F_LiberacaoPrecoDetalhe->vLiberacaoTelaPedido.clear();
      }
    } esvazia;
    if (!approvals::F_LiberacaoPrecoDetalhe) return;
    approvals::F_LiberacaoPrecoDetalhe->vLiberacaoTelaPedido = {approvals::TLiberacaoTelaPedido{}};
    lista->B_LocalizaClick();
    if (existente && lista->MainTable.locate("ID_LIBERACAO_PRECO", db::Value(*existente))) {
      approvals::F_LiberacaoPrecoDetalhe->vLiberacaoTelaPedido[0].PRECO_LIBERADO = d.PRECO_LIBERADO;
      lista->B_NovoClick(lista->B_Altera);
    } else {
      approvals::F_LiberacaoPrecoDetalhe->vLiberacaoTelaPedido = {t};
      lista->B_NovoClick(lista->B_Novo);
    }
  }
};

bool EnsureLoaded() {
  if (g_loaded) return true;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  g_loaded = true;
  F_PesquisaGlobal = new forms::TF_PesquisaGlobal();
  F_PesquisaGlobal2 = new forms::TF_PesquisaGlobal2();
  F_PesquisaGlobal5 = new forms::TF_PesquisaGlobal5();
  F_PesquisaGlobal5Report = new forms::TF_PesquisaGlobal5Report();
  applicationOwned().emplace_back(F_PesquisaGlobal5Report);
  F_Erro = new TF_Erro();
  DataModule_Library = new TDataModule_Library();
  // The screens built so far plug into the hooks of the screens that open them.
  manifests::RegistraGerarRomaneio();
  orders::RegistraDetalhePedido();
  orders::RegistraAcoesDigitacaoPedido();
  // The order cancellation voids a card payment and deletes its link through the card checkout.
  orders::TF_DigitacaoPedidoCancelamento::CriaCheckout = [] {
    struct Cielo : orders::CheckoutCancelamento {
      payment::TCieloCheckout checkout;
      std::string ConsultarPagamentoIDLink(const std::string& id, std::string& json) override {
        return checkout.ConsultarPagamentoIDLink(id, json);
      }
      std::string CancelarTransacao(const std::string& id, std::string& json) override {
        return checkout.CancelarTransacao(id, json);
      }
      std::string ExcluirLinkPagamento(const std::string& id, std::string& json) override {
        return checkout.ExcluirLinkPagamento(id, json);
      }
      std::string getCamposJsonString(const std::string& json, const std::string& value) override {
        return payment::TCieloCheckout::getCamposJsonString(json, value);
      }
    };
    return std::unique_ptr<orders::CheckoutCancelamento>(std::make_unique<Cielo>());
  };
  static LiberacaoPrecoDoPedido liberacaoPrecoItens;
  orderitems::RegistraItensPedido(&liberacaoPrecoItens);
  // The order editor's card-payment history ("Situação Pagamento").
  orders::TF_DigitacaoPedidoDetalhe::AbreHistoricoPagamento = [](orders::TF_DigitacaoPedidoDetalhe& ed) {
    payment::TF_HistoricoTransacaoPagamento historico(&ed);
    historico.SetSequencialPedido(ed.MainTable->fieldByName("SEQUENCIAL_PEDIDO").asFloat());
    historico.showModal();
  };
  // The order editor holds the price-release list hidden while it lives (the item routines drive it).
  orders::TF_DigitacaoPedidoDetalhe::CriaLiberacaoPreco = [](orders::TF_DigitacaoPedidoDetalhe& ed) {
    auto* lista = new approvals::TF_LiberacaoPreco(&ed);
    lista->hide();
    approvals::F_LiberacaoPreco = lista;
  };
  orders::TF_DigitacaoPedidoDetalhe::LiberaLiberacaoPreco = [](orders::TF_DigitacaoPedidoDetalhe& ed) {
    if (approvals::F_LiberacaoPreco && approvals::F_LiberacaoPreco->parent() == &ed) delete approvals::F_LiberacaoPreco;
  };
  // The order editor's card-payment link, created when a card order is closed.
  orders::TF_DigitacaoPedidoDetalhe::CriaCheckout = [] {
    struct Cielo : orders::TF_DigitacaoPedidoDetalhe::CheckoutPedido {
      payment::TCieloCheckout checkout;
      std::string CriarLinkPagamento(const std::string& id, std::string& json) override {
        return checkout.CriarLinkPagamento(id, json);
      }
      std::string AtualizarLinkPagamento(const std::string& id, std::string& json) override {
        return checkout.AtualizarLinkPagamento(id, json);
      }
      std::string ExcluirLinkPagamento(const std::string& id, std::string& json) override {
        return checkout.ExcluirLinkPagamento(id, json);
      }
    };
    return std::unique_ptr<orders::TF_DigitacaoPedidoDetalhe::CheckoutPedido>(std::make_unique<Cielo>());
  };
  // "Solicitar Crédito" of the order editor: the request list holds the request editor.
  orders::TF_DigitacaoPedidoDetalhe::SolicitaCredito = [](orders::TF_DigitacaoPedidoDetalhe&, double cliente) {
    approvals::TF_Solicita_Alteracao_Limite_Credito lista;
    approvals::F_Solicita_Alteracao_Limite_Credito = &lista;
    struct Solta {
      ~Solta() { approvals::F_Solicita_Alteracao_Limite_Credito = nullptr; }
    } solta;
    approvals::F_Solicita_Alteracao_Limite_Credito_Detalhe->DadosCliente(QStringLiteral("PD"), cliente);
  };
  // The traceability connection runs the same session set-up as "Data_Base".
  monitoring::setSafeTraceSessionSetUp([](db::Connection& c) { RunSessionSetUp(c, true); });
  AplicaLimitesRede();
  // Date edits take a whole typed date, also on the host's own screens (its freight-bill filter).
  ui::installDateEntry();
  return true;
}

LocalClock SetLocalClock(LocalClock clock) {
  LocalClock old = std::move(g_clock);
  g_clock = std::move(clock);
  return old;
}

db::DateTime LocalNow() { return g_clock ? g_clock() : db::DateTime::now(); }

namespace {
// Runs the load sequence when the host loads the library after creating its QApplication.
struct Loader {
  Loader() { EnsureLoaded(); }
} g_loader;
}  // namespace

}  // namespace varno::host

extern "C" {

void DBSync(void*, VarnoHostConnection* handle, void*) {
  using namespace varno::host;
  if (!EnsureLoaded()) return;  // no application object: nothing can be shown or used
  ui::setErrorHandler([](std::exception_ptr e) {
    if (F_Erro) F_Erro->Translate(e);
  });
  atBoundary([&] {
    db::Connection& db1 = DataModule_Library->Database1;
    db1.closeDatasets();
    if (db1.attached())
      db1.detach();
    else
      db1.close();
    db1.attach(handle);
    std::string lines = LeSessaoHost(db1);
    db1.detach();
    db1.setParamText(lines);
    db1.attach(handle);
    const int idioma = i18n::Dispatcher::languageFromParameter(QString::fromStdString(db1.param("LANGUAGE")));
    DataModule_Library->siLangDispatcher_Main.setActiveLanguage(idioma);
    // Qt's own buttons and dialogs speak the same language as the screens.
    i18n::installQtTranslations(idioma);
  });
}

void executa_romaneio(void*, unsigned char modal) {
  using namespace varno::host;
  if (!EnsureLoaded()) return;
  atBoundary([&] {
    // The manifest list opens the real editor, assembly, order editor and checks.
    F_Romaneio = new manifests::TF_Romaneio(nullptr, manifests::ServicosRomaneioPadrao());
    std::unique_ptr<manifests::TF_Romaneio> owner(modal ? F_Romaneio : nullptr);
    db::DateTime server;
    db::DateTime local;
    try {
      server = common::RetornaDataHoraServidor();
      local = LocalNow();
    } catch (...) {
      if (!modal) delete F_Romaneio;
      F_Romaneio = nullptr;
      throw;
    }
    if (!modal) {
      applicationOwned().emplace_back(F_Romaneio);
      F_Romaneio->showForm();
      return;
    }
    struct Clear {
      ~Clear() { F_Romaneio = nullptr; }
    } clear;
    // Exactly three hours apart still passes.
    if (local.days < server.days - 0.125 || local.days > server.days + 0.125) {
      ui::prompts().message(ui::MsgKind::Warning,
                            QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
                            ui::MsgButtons::Ok);
    } else {
      F_Romaneio->showModal();
    }
  });
}

void ex_Impressao_Frete_CTRC_Pelvarin(VarnoFreightBillForm** form) {
  if (!varno::host::EnsureLoaded()) return;
  varno::host::atBoundary([&] {
    if (!form) throw std::invalid_argument("Tela de conhecimentos de frete não informada.");
    varno::freightbill::ImprimeFreteCTRCPelvarin(*form);
  });
}

void ex_impressao_frete_ctrc_dunmere(VarnoFreightBillForm** form) {
  if (!varno::host::EnsureLoaded()) return;
  varno::host::atBoundary([&] {
    if (!form) throw std::invalid_argument("Tela de conhecimentos de frete não informada.");
    varno::freightbill::ImprimeFreteCTRCDunmere(*form);
  });
}

void LibExit(void) {
  using namespace varno::host;
  if (!g_loaded) return;
  freeGlobal(F_PesquisaGlobal);
  freeGlobal(F_PesquisaGlobal2);
  freeGlobal(F_PesquisaGlobal5);
  ui::setErrorHandler({});
  freeGlobal(F_Erro);
  freeGlobal(DataModule_Library);
}

}  // extern "C"
