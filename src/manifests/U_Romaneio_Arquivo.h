#pragma once
// The warehouse file of a manifest ("Romaneio<n>.TXT": one fixed-width record per item
// reservation of the orders dispatched from the warehouse), its copy on the manifest
// row and its e-mail to the warehouse.
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/db/DateTime.h"

namespace varno::db {
class Connection;
}

namespace varno::manifests {

class TF_Romaneio_Detalhe;

// One row of Q_Arquivo: an item of an order (one reservation row of it, when any).
struct ItemArquivoArmazem {
  std::string codigoProduto;
  std::string unidade;             // the product's CODIGO_UNIDADE_MEDIDA
  std::string tipoClassificacao;   // the product's; 'CCO' marks the last column "S"
  std::string tipoUnidade;         // the item's TIPO_UNIDADE_MEDIDA ('U', 'P', ...)
  double quantidade = 0;           // Q
  double quantidadeExpedido = 0;   // E
  double quantidadePeso = 0;       // P
  std::optional<double> pesoMedioEstoque;
  bool temReserva = false;
  std::optional<double> reservada, reservadaPeso;
  std::string placa;               // the manifest's PLACA_VEICULO
  double romaneio = 0;
  double pedido = 0;               // SEQUENCIAL_PEDIDO
  std::string setorEntrega;        // CODIGO_SETOR_ENTREGA of the manifest's sector ("" : none)
  db::DateTime dataEmissao;
};

// A value that does not fit its column: the file is not written.
class ErroArquivoArmazem : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The average stock weight M (0 when the reservation gives none).
double PesoMedioArmazem(const ItemArquivoArmazem& i);
double QuantidadeArmazem(const ItemArquivoArmazem& i);
double PesoArmazem(const ItemArquivoArmazem& i);
// The 165-column record, CR LF included (UTF-8 text; the file is converted as a whole).
std::string LinhaArquivoArmazem(const ItemArquivoArmazem& i);

// The file's bytes (Windows-1252) for the manifest: lines by order, item and reservation.
std::string GerarArquivoArmazem(db::Connection& c, double romaneio);
// Stores the bytes as the manifest's ARQUIVO_GERADO.
void GravarArquivoGerado(db::Connection& c, double romaneio, const std::string& bytes);

// The message handed to the mail sender, in the fields of the original's record.
struct TEmail {
  std::string hostPop;
  int portPop = 0;
  std::string userPop, passPop, hostSmtp;
  int portSmtp = 0;
  std::string userSmtp, passSmtp, origem, displayLabel, destino, subject, anexo;
  std::string corpo;
  int autenticado = 0, possuiSSL = 0;
  std::string identidade;
};

// Fills the record from the manifest, its company and its warehouse; throws the
// configuration messages. The stored file comes back in arquivo (nullopt: never saved).
bool CarregarDadosEmail(db::Connection& c, double romaneio, TEmail& email, std::optional<std::string>& arquivo);
// Mails the stored file; throws "ERRO NO ENVIO DO EMAIL, ERRO : ..." or a configuration message.
void EnviarArquivoEmail(db::Connection& c, double romaneio);

// The handlers of "&Salvar Arquivo" and "&Enviar Arquivo".
void SalvarArquivoClick(TF_Romaneio_Detalhe& ed);
void EnviarArquivoClick(TF_Romaneio_Detalhe& ed);

}  // namespace varno::manifests
