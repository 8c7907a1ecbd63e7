#pragma once
// The progress log of the monitoring and traceability tabs on a rich text edit.
#include <QPointer>
#include <QTextEdit>

#include "monitoring/Monitoramento.h"

namespace varno::monitoring {

class ProgressLogTextEdit : public ProgressLog {
 public:
  explicit ProgressLogTextEdit(QTextEdit* edit) : edit_(edit) {}
  // Appends the line in the colour, bold unless black; focuses the edit when it can take
  // the focus and lets pending events run so the line shows during long operations.
  void AdicionarLinhaProgresso(const std::string& texto, const std::string& cor) override;

 private:
  QPointer<QTextEdit> edit_;
};

}  // namespace varno::monitoring
