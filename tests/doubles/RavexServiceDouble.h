#pragma once
// Double of the Ravex trip-monitoring SOAP service (SOAP 1.1, document/literal).
// POST <base>/sivirafull/Service.asmx, SOAPAction "<namespace>/ImportarViagem" or
// "<namespace>/CancelarViagem": answers <op>Response/<op>Result with Id, Mensagem,
// Identificador. Login and Senha other than the expected ones get Id 0 and
// "Usuário ou senha inválidos". Failure::Fault answers a SOAP Fault with status 500.
#include <mutex>
#include <string>
#include <vector>

#include "doubles/ServiceDouble.h"

namespace varno::doubles {

struct RavexCall {
  std::string soapAction;
  std::string operation;  // local name of the Body's element
  std::string login, senha;
  std::string body;       // the whole request
};

class RavexServiceDouble : public ServiceDouble {
 public:
  static constexpr const char* kPath = "/sivirafull/Service.asmx";
  std::string url() const { return baseUrl() + kPath; }

  void setCredentials(std::string login, std::string senha);
  // The Id and Mensagem of the next answers (Identificador echoes the request's).
  void setAnswer(int id, std::string mensagem);
  std::vector<RavexCall> calls() const;

 protected:
  void routes(httplib::Server& server) override;

 private:
  mutable std::mutex dataMutex_;
  std::string login_ = "ravex", senha_ = "segredo";
  int id_ = 4711;
  std::string mensagem_ = "Viagem importada com sucesso";
  std::vector<RavexCall> calls_;
};

}  // namespace varno::doubles
