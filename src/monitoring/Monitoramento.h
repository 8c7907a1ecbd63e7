#pragma once
// Sending a loading manifest as a trip to the monitoring service, cancelling it,
// and the copies of request and answer kept on the manifest row.
//
// Every routine takes the connection explicitly (the screens pass "Data_Base").
// Numbers always go out with '.' as decimal separator; nothing here touches the
// process locale or any other global number format.
#include <string>

#include "monitoring/Ravex.h"
#include "platform/db/Connection.h"

namespace varno::monitoring {

struct ConfiguracaoMonitoramento {
  bool encontrada = false;
  int utilizaMonitoramentoViagem = 0;
  std::string webServiceHost, webServiceUrl, webServiceUsuario, webServiceSenha;
  std::string caminhoExportacaoXml, codigoCancelamento, tipoMonitoramento, layoutIntegracao;
  bool ativa() const { return utilizaMonitoramentoViagem == 1 && layoutIntegracao == "R"; }
  // "" when address, user and password are there, else the message of the first missing one.
  std::string faltando() const;
};
ConfiguracaoMonitoramento LerConfiguracaoMonitoramento(db::Connection& c, double empresa);

struct EnvioViagem {
  std::string xmlEnvio, xmlRetorno;
  int idViagem = -1;
  std::string mensagem;
};
// Builds and sends the trip; with gravar the outcome goes to the manifest row.
// Missing settings come back as the message; service and network failures as
// "Falha no envio do XML. Erro: " + text (never as a trip id of 1 or more).
EnvioViagem EnviarViagemMonitoramento(db::Connection& c, bool gravar, double romaneio, double empresa);

struct CancelamentoViagem {
  std::string mensagem;
  int idRetorno = -1;
  std::string xmlRetorno;
};
// Cancels a trip; with gravar the manifest whose number is the identifier is marked cancelled.
CancelamentoViagem CancelarViagemMonitoramento(db::Connection& c, int idViagem, const std::string& identificador,
                                               const std::string& cnpj, bool gravar, double empresa);

// The request copy of the trip without sending (also written to arquivo when its folder exists).
std::string GerarXMLViagem(db::Connection& c, const std::string& arquivo, double romaneio, double empresa);

// Fills an empty trip from the database.
void MontarViagem(db::Connection& c, WireObject& viagem, double romaneio);

std::string LerXMLMonitoramento(db::Connection& c, bool retorno, double romaneio);
void GravarXMLMonitoramento(db::Connection& c, const std::string& xml, bool retorno, double romaneio);
void AtualizarEnvioMonitoramento(db::Connection& c, const std::string& xmlEnvio, const std::string& xmlRetorno,
                                 int idViagem, double romaneio);
void AtualizarCancelamentoMonitoramento(db::Connection& c, int idRetorno, double romaneio);

// Writes the text to the file, replacing it, in UTF-8 with a final line break; throws when it cannot.
void SalvarTextoArquivo(const std::string& arquivo, const std::string& texto);

// The progress log of the monitoring and traceability tabs: the screens give their
// rich edit, tests a recorder. colour as "#rrggbb"; black lines are plain, others bold.
struct ProgressLog {
  virtual ~ProgressLog() = default;
  virtual void AdicionarLinhaProgresso(const std::string& texto, const std::string& cor) = 0;
};

}  // namespace varno::monitoring
