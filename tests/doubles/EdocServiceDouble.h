#pragma once
// Double of the electronic-document manager's tax-registry query:
//   GET <base>/ManagerAPIWeb/nfe/conscad?grupo=..&cnpj=..&CNPJConsCad=..&UF=..
// with Basic authentication (401 for other credentials). The answer is the text set
// for (CNPJConsCad, UF), else a SEFAZ "259" refusal (not a taxpayer in the state).
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "doubles/ServiceDouble.h"

namespace varno::doubles {

// One registration (infCad) of a SEFAZ registry answer.
struct Cadastro {
  std::string cSit = "1";
  std::string xNome{}, xFant{}, CNPJ{}, IE{}, UF{}, xRegApur{}, CNAE{};
  bool ender = true;
  std::string xLgr{}, xCpl{}, nro{}, xBairro{}, cMun{}, xMun{}, CEP{};
};

class EdocServiceDouble : public ServiceDouble {
 public:
  static constexpr const char* kPath = "/ManagerAPIWeb/nfe/conscad";

  void setCredentials(std::string user, std::string password);
  void setAnswer(const std::string& cnpj, const std::string& uf, std::string body);
  // Sends each answer in pieces, one every interval (zero: at once), like a slow link.
  void setTrickle(std::chrono::milliseconds interval, int pieces);

  // A retConsCad answer; names and addresses are escaped here.
  static std::string registryAnswer(const std::string& cStat, const std::string& xMotivo, const std::string& uf,
                                    const std::vector<Cadastro>& cads);
  // The manager's own failure text ("EspdManNFeException|...|EXCEPTION;").
  static std::string exceptionAnswer(const std::string& text);

 protected:
  void routes(httplib::Server& server) override;

 private:
  mutable std::mutex dataMutex_;
  std::string user_, password_;
  std::chrono::milliseconds trickle_{0};
  int pieces_ = 1;
  std::map<std::pair<std::string, std::string>, std::string> answers_;
};

}  // namespace varno::doubles
