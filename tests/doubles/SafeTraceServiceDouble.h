#pragma once
// Double of the traceability HTTP service behind libDLLSafeTrace.so: POST <base>/safetrace
// with Basic authentication and an XML body. Answers the configured text (default
// "OK"); wrong credentials get "Falha de autenticação"; Failure::Http500 gives status 500.
#include <mutex>
#include <string>

#include "doubles/ServiceDouble.h"

namespace varno::doubles {

class SafeTraceServiceDouble : public ServiceDouble {
 public:
  static constexpr const char* kPath = "/safetrace";
  std::string url() const { return baseUrl() + kPath; }
  void setCredentials(std::string user, std::string password);
  void setAnswer(std::string text);

 protected:
  void routes(httplib::Server& server) override;

 private:
  std::mutex dataMutex_;
  std::string user_ = "st_user", password_ = "st_senha";
  std::string answer_ = "OK";
};

}  // namespace varno::doubles
