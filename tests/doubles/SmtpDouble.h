#pragma once
// Double of a mail server: plain SMTP on 127.0.0.1 at a free port, served on its own
// thread from start() to stop(). It records each session (commands, AUTH, envelope,
// the message) and can refuse at one step with a 5xx answer.
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace varno::doubles {

class SmtpDouble {
 public:
  enum class Etapa { Nenhuma, Auth, MailFrom, RcptTo, Data };

  struct Parte {
    std::map<std::string, std::string> cabecalhos;  // names in lower case
    std::string conteudo;                            // decoded (base64 or as sent)
    std::string nomeArquivo;                         // filename="..." of the part, "" when none
  };
  struct Sessao {
    std::vector<std::string> comandos;  // every line the client sent outside DATA, in order
    std::string usuario, senha;         // of AUTH PLAIN or AUTH LOGIN, "" when none
    std::string mailFrom;
    std::vector<std::string> rcptTo;
    std::string mensagem;               // DATA as received (dot-stuffing undone)
    bool aceita = false;                // the message got 250 after DATA
    std::string cabecalho(const std::string& nome) const;  // of the message, case-insensitive
    std::vector<Parte> partes() const;                      // MIME parts of the message
  };

  SmtpDouble() = default;
  ~SmtpDouble();
  SmtpDouble(const SmtpDouble&) = delete;
  SmtpDouble& operator=(const SmtpDouble&) = delete;

  void start();
  void stop();
  int port() const { return port_; }

  // Answer `codigo texto` at that step instead of accepting it (Nenhuma: accept all).
  void recusar(Etapa etapa, int codigo = 554, std::string texto = "5.7.1 Message rejected");
  // Offer AUTH PLAIN LOGIN in the EHLO answer (on by default).
  void oferecerAuth(bool sim) { auth_ = sim; }
  // A stalled server: at that step it answers nothing for that long (or until stop()).
  enum class Pausa { Nenhuma, Saudacao, MailFrom, RcptTo, Data, FimDados };
  void calarEm(Pausa etapa, std::chrono::milliseconds tempo) {
    pausa_ = etapa;
    silencioMs_ = static_cast<long>(tempo.count());
  }
  void calarAposDados(std::chrono::milliseconds tempo) { calarEm(Pausa::FimDados, tempo); }

  std::vector<Sessao> sessoes() const;

  static std::string decodeBase64(const std::string& s);

 private:
  void serve();
  void atende(int fd);
  int listen_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<bool> auth_{true};
  std::atomic<long> silencioMs_{0};
  std::atomic<Pausa> pausa_{Pausa::Nenhuma};
  mutable std::mutex m_;
  Etapa recusa_ = Etapa::Nenhuma;
  int codigo_ = 554;
  std::string texto_;
  std::vector<Sessao> sessoes_;
};

}  // namespace varno::doubles
