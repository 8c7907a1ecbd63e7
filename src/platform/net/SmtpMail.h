#pragma once
// Sends one e-mail with one attachment over SMTP (libcurl): the mail library the
// warehouse file is mailed through. TLS peer and host verification stay on; the
// password goes to the server only, never into an error text.
#include <chrono>
#include <string>

namespace varno::net {

struct SmtpMensagem {
  std::string host;
  int porta = 0;
  std::string usuario, senha;
  bool autenticado = false;  // log in with usuario/senha
  bool ssl = false;          // TLS: implicit on port 465, STARTTLS required on any other
  std::string remetente;     // address of the sender
  std::string nomeRemetente; // display name ("" : the address alone)
  std::string destinatario;
  std::string assunto;       // UTF-8
  std::string corpo;         // UTF-8 plain text
  std::string anexo;         // path of the file attached ("" : none)
  std::string nomeAnexo;     // the attachment's name in the message ("" : the file's own)
};

struct SmtpTimeouts {
  std::chrono::milliseconds connect{10000};  // up to the server's greeting and EHLO answer
  std::chrono::milliseconds total{60000};    // the whole session
};
// The outside services' deadline ("net/deadline_ms", net::defaultLimits()) for the whole
// session, and at most 10 s of it for the connection.
SmtpTimeouts prazosConfigurados();

// Throws std::runtime_error with the reason (the server's refusal, a time-out naming the limit
// that ended it and what was awaited, a refused address) when the message was not accepted.
// Texts with a line break in a header field are refused before anything is sent.
void EnviarEmail(const SmtpMensagem& m, SmtpTimeouts t = prazosConfigurados());

// Extra trusted certificates (PEM file) for every later send; "" : the system's only.
void setSmtpCaFile(std::string path);

}  // namespace varno::net
