#pragma once
// Closing, reopening and enabling an order, and the editor's discount fields, as functions
// over the values read that return a verdict. The editor gathers the values, shows the
// verdict and writes what the verdict says.
#include <QString>
#include <optional>

#include "orders/RegrasPedido.h"
#include "platform/db/DateTime.h"
#include "platform/db/Value.h"

namespace varno::orders {

// ---- minimum order value of the collection species ----
// "O Valor do pedido está abaixo do valor mínimo ( 1.000,00 ) para a Espécie Pagamento ( n )!"
QString MensagemValorMinimoEspecie(double minimo, const db::Value& especie);
// Closing the editor below the minimum: the same text and what Cancel does.
QString PerguntaValorMinimoEspecieAoSair(double minimo, const db::Value& especie);

struct ValorMinimoEspecie {
  int especiesCliente = 0;      // the customer's own authorised species (the check runs only with none)
  bool especieEncontrada = false;  // a minimum row for the agent and species exists
  double minimo = 0;
  bool temItens = false;
  double valorTotal = 0;
  int itensExpedidosSemQuantidade = 0;
  bool gravandoOuFechando = false;
};
enum class VerdictoMinimo {
  NaoSeAplica,  // the check does not apply (no species row and no items, or the customer has own species)
  Atendido,     // the minimum is met (or not enforced right now)
  Abaixo,       // below the minimum while a save or close runs
};
VerdictoMinimo VerificaValorMinimoEspecie(const ValorMinimoEspecie& v);

// ---- closing ----
inline const char* const kMsgSemItens = "Atenção! É Necessário informar os itens do pedido.";
inline const char* const kMsgRemessaSemCliente =
    "Atenção! É necessário informar o Cliente na aba Remessa por Conta e Ordem. Por favor verifique.";
inline const char* const kMsgQuantidadePrevista =
    "Atenção! O Total de itens do Pedido não atingiu a quantidade Prevista! Ajuste a Quantidade Prevista para "
    "realizar o Fechamento do Pedido!";
// The planned mixed quantity after a close: the items' total rounded to a whole number, ties to even.
double QuantidadePrevistaAposFechamento(double totalItens);
// The planned quantity is not reached by the items.
bool QuantidadePrevistaNaoAtingida(double prevista, double totalItens);

// ---- reopening ----
struct Reabertura {
  bool permissao = false;       // PERMITE_REABRIR_PEDIDO = 1
  bool especieCartao = false;   // species of type "CT"
  bool cartaoEnviado = false;   // CARTAO_SITUACAO has a value
  bool ordemTransferencia = false;
  bool refaturamento = false;   // the re-invoicing panel is visible
  bool romaneioLacrado = false; // the manifest has both plate and seal
  QString numeroPedido;
};
inline const char* const kMsgCartaoEnviado =
    "Operação não permitida! Não é permitido Reabrir e/ou Alterar um Pedido que possui Pagamento por meio de Cartão "
    "de Crédito, porque já foi enviado Requisição de Pré-Autorização para a Operadora do Cartão!";
// The first refusal in order: right and card already sent (warnings), transfer origin and sealed
// manifest (errors).
std::optional<RecusaPedido> VerificaReabertura(const Reabertura& r);

// ---- enabling without the tax registry ----
struct Habilitacao {
  bool permissaoUsuario = false;
  bool confirmado = false;              // the second login was accepted
  QString usuarioSessao, usuarioConfirmacao;
  bool permissaoConfirmacao = false;    // the confirming login holds the right too
};
inline const char* const kMsgSemPermissaoHabilitar = "Usuário sem permissão para Habilitar o Pedido";
inline const char* const kMsgInformeMotivo = "Informe um Motivo!";
inline const char* const kMsgConfirmacaoMesmoUsuario =
    "A confirmação deve ser feita por outro usuário, com permissão para Habilitar o Pedido.";
// The refusal of the confirming login (the session's own login, or one without the right).
std::optional<RecusaPedido> VerificaConfirmacaoHabilitacao(const Habilitacao& h);
inline const char* const kMsgSituacaoNaoHabilita = "Não é possivel Habilitar o pedido por que o pedido esta com a situação: ";
// Only an order whose registry status could not be checked ('N' or none) is enabled by hand:
// an enabled ('H'), blocked ('B') or already hand-enabled ('F') one is refused, naming the text
// the registry box shows.
std::optional<RecusaPedido> RecusaSituacaoHabilitacao(const QString& situacaoSintegra, const QString& textoSituacao);

// ---- discounts ----
// The SUFRAMA registration counts while the issue date is not after its validity date.
bool SuframaValido(const db::Value& suframa, const db::Value& emissao, const db::Value& validade);

struct DadosDescontos {
  double agentePromocional = 0, agenteConcedido = 0, agenteEspecial = 0;  // agent's flags
  double clientePermiteEspecial = 0;
  bool suframaValido = false;
  double aliquotaSuframa = 0;
  double promocional = 0, especial = 0, financeiro = 0;  // the discount-condition functions
  bool faturado = false;                                 // SITUACAO 'F': nothing is rewritten
};
struct CampoDesconto {
  bool visivel = false;
  bool habilitado = true;
  std::optional<double> valor;  // the value to write, when one is written
  bool nota = false;            // the SUFRAMA note (promotional only)
};
struct PlanoDescontos {
  bool abaVisivel = false;
  CampoDesconto promocional, financeiro, especial;
};
PlanoDescontos PlanejaDescontos(const DadosDescontos& d);

}  // namespace varno::orders
