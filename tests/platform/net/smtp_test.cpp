// The mail client against a server that stops answering: the whole conversation, the wait for
// the answer after the message included, ends at the deadline the caller gave.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "doubles/SmtpDouble.h"
#include "platform/net/SmtpMail.h"

using namespace std::chrono_literals;
using varno::doubles::SmtpDouble;
using varno::net::EnviarEmail;
using varno::net::SmtpMensagem;

namespace {

SmtpMensagem mensagem(int porta) {
  SmtpMensagem m;
  m.host = "127.0.0.1";
  m.porta = porta;
  m.remetente = "expedicao@example.com";
  m.destinatario = "armazem@example.com";
  m.assunto = "Romaneio 1001";
  m.corpo = "Segue o arquivo.";
  return m;
}

TEST(SmtpMail, AServerSilentAfterTheMessageIsLeftAtTheDeadline) {
  SmtpDouble servidor;
  servidor.calarAposDados(60s);
  servidor.start();
  const auto inicio = std::chrono::steady_clock::now();
  try {
    EnviarEmail(mensagem(servidor.port()), {2s, 1500ms});
    FAIL() << "a server that never answered accepted the message";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("Tempo esgotado no envio do e-mail"), std::string::npos) << e.what();
  }
  // Far below the server's silence and libcurl's own 120 s wait for an answer.
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 15s);
  servidor.stop();
  ASSERT_EQ(servidor.sessoes().size(), 1u);
  EXPECT_EQ(servidor.sessoes()[0].mailFrom, "expedicao@example.com");
  EXPECT_FALSE(servidor.sessoes()[0].mensagem.empty()) << "the silence came after the message";
}

// A server that never greets ends at the connection's limit when it is the shorter one, and
// the message names that limit (not the session's).
TEST(SmtpMail, ATimeOutNamesTheLimitThatEndedIt) {
  SmtpDouble servidor;
  servidor.calarEm(SmtpDouble::Pausa::Saudacao, 60s);
  servidor.start();
  const auto inicio = std::chrono::steady_clock::now();
  try {
    EnviarEmail(mensagem(servidor.port()), {500ms, 5s});
    FAIL() << "a server that never greeted accepted the message";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("aguardando a saudação do servidor: prazo de conexão de 500 ms."),
              std::string::npos)
        << e.what();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 3s);
  servidor.stop();
}

TEST(SmtpMail, AServerThatAnswersInTimeTakesTheMessage) {
  SmtpDouble servidor;
  servidor.calarAposDados(300ms);
  servidor.start();
  EXPECT_NO_THROW(EnviarEmail(mensagem(servidor.port()), {2s, 10s}));
  servidor.stop();
  ASSERT_EQ(servidor.sessoes().size(), 1u);
  EXPECT_TRUE(servidor.sessoes()[0].aceita);
}

}  // namespace
