#pragma once
// The meat-traceability document of a manifest (one per order), its rows in
// VARNO_VEN.SAFETRACE / SAFETRACE_PEDIDO, the send through the outside library
// libDLLSafeTrace.so and the e-mail notice queued when a send fails.
#include <pugixml.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "monitoring/Monitoramento.h"
#include "monitoring/WireObject.h"
#include "platform/db/Connection.h"

namespace varno::monitoring {

// File name of the traceability library in the host program's folder.
inline constexpr const char* kSafeTraceLibrary = "libDLLSafeTrace.so";

std::unique_ptr<WireObject> NovoRomaneioSafeTrace();  // type "romaneio"
std::unique_ptr<WireObject> NovoPedidoSafeTrace();    // type "pedido"
std::unique_ptr<WireObject> NovaCaixaSafeTrace();     // type "caixa"
std::unique_ptr<WireObject> NovaEntradaSafeTrace();   // type "entrada"

// Fills a romaneio with the participating orders of the manifest (pedido 0: all).
void MontarRomaneioSafeTrace(db::Connection& c, WireObject& doc, double pedido, double romaneio);
// A new filled romaneio; errors become "Erro na geração dos dados de Integração Safe Trace: " + text.
std::unique_ptr<WireObject> GerarDadosSafeTrace(db::Connection& c, double pedido, double romaneio);

void SerializarObjetoSafeTrace(pugi::xml_node parent, const WireObject& obj);
// The document's text without the envelope (see the source); also written to arquivo
// when its folder exists ("XMLEnvioSafeTrace.xml" when arquivo names only a folder).
std::string GerarEnvelopeSafeTrace(const WireObject& obj, const std::string& arquivo = {});

// Stores the manifest's document and each order's document.
void GravarXMLSafeTrace(db::Connection& c, const WireObject& doc, double romaneio);
std::string LerXMLSafeTrace(db::Connection& c, double romaneio);
// Situation of the manifest's row with send date and user (nothing when there is no row).
void AtualizarSituacaoSafeTrace(db::Connection& c, const std::string& situacao, double romaneio);

// Participating orders of the manifest (company integrates, customer's group takes part).
std::vector<double> PedidosSafeTrace(db::Connection& c, double romaneio);
// The tab applies: the company integrates and the manifest has a participating order.
bool UtilizaSafeTrace(db::Connection& c, double empresa, double romaneio);

struct SituacaoSafeTrace {
  bool existe = false;
  double idSafeTrace = 0;
  std::string situacao = "P";  // 'E' sent, 'P' pending
  std::string descricao = "Pendente";
  std::string usuarioGeracao, usuarioEnvio;
  std::optional<db::DateTime> dataGeracao, dataEnvio;
  int enviadoManual = 0;
};
SituacaoSafeTrace AbreSituacaoSafeTrace(db::Connection& c, double romaneio);

// Session statements run on each "SafeTrace" connection right after it opens (the
// host installs its role, language and company set-up; by default only the
// language settings run).
void setSafeTraceSessionSetUp(std::function<void(db::Connection&)> setUp);

// Sends every participating order; throws "Falha no envio do XML. Erro: ..." after
// marking the manifest pending and queuing the failure notice. Missing settings throw
// their messages; a company that does not integrate does nothing.
void EnviarRomaneioSafeTrace(db::Connection& c, std::string& texto, bool regerar, double romaneio, double empresa);
// Sends the stored documents of one order on a connection "SafeTrace" of its own;
// the answers joined with ", ".
std::string EnviarPedidoSafeTrace(db::Connection& shared, const std::string& url, const std::string& usuario,
                                  const std::string& senha, double pedido, double romaneio);
// Limits the sender works within: connect, inactivity, the whole call (0: the library's
// default deadline) and the largest answer it accepts.
struct LimitesEnvioSafeTrace {
  std::chrono::milliseconds conexao{10000};
  std::chrono::milliseconds inatividade{60000};
  std::chrono::milliseconds prazo{0};
  unsigned long long maxResposta = 1024ULL * 1024ULL;
};
void setLimitesEnvioSafeTrace(LimitesEnvioSafeTrace l);
LimitesEnvioSafeTrace limitesEnvioSafeTrace();
// Loads the library by absolute path from pasta (empty: the host program's folder),
// calls envioXMLLimites (envioXML when the library has no such export) and unloads it.
std::string ChamarEnvioXMLSafeTrace(const std::string& url, const std::string& xml, const std::string& usuario,
                                    const std::string& senha, const std::string& pasta = {});
// Writes each stored order document to <folder>/<base>_PED<order><ext>; returns the names,
// each followed by a line break.
std::string ExportarXMLSafeTrace(db::Connection& shared, const std::string& arquivo, double romaneio);
// Queues the failure e-mail in VARNO.NOTIFICACAO; an insert failure shows an error box.
void GerarNotificacaoFalhaSafeTrace(db::Connection& c, const std::string& destinatario, const std::string& resposta,
                                    double empresa, double idAutoTexto, double romaneio);

// The tab's actions without the screen (confirmations through ui::prompts(), lines to log).
void RegerarXMLSafeTrace(db::Connection& c, ProgressLog& log, double romaneio);
void EnviarXMLSafeTrace(db::Connection& c, ProgressLog& log, double romaneio, double empresa);
void MarcarEnviadoSafeTrace(db::Connection& c, double romaneio);
// Asks for the file (initial folder CAMINHO_EXPORTACAO_XML, name from the manifest number)
// and writes one file per stored order document. Returns false when the user cancelled.
bool ExportarXMLSafeTraceAcao(db::Connection& c, ProgressLog& log, double romaneio, double empresa);

}  // namespace varno::monitoring
