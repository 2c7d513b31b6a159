#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>

#include "presentation/frame/screen_controller.h"
#include "services/invoices/invoice_returns.h"

// A return or a cancellation of an invoice as a screen controller runs it, sales and purchases alike: refused without
// the right (said by `allowed`) or while the controller, or the one whose lists show the invoice, writes; else one
// guarded operation of the controller, after which the products the store no longer had are named, the reloads of
// what was written end, and the success is told. A failure is shown after the operation's prefix unless it says why
// by itself.
template <typename Invoice>
class InvoiceReturnJob {
 public:
  using Written = ReturnOutcome<Invoice>;
  using Write = std::function<QCoro::Task<Written>()>;
  using Success = std::function<QString(const Written&)>;

  // `runner` runs the job and shows its messages; `lists` is the controller whose reloads are awaited (the runner
  // itself, or the screen it is a part of); `unresolved` opens the warning that names the products whose stock did
  // not move.
  InvoiceReturnJob(ScreenController& runner, ScreenController& lists, std::function<bool()> allowed, QString unresolved)
      : m_runner(runner), m_lists(lists), m_allowed(std::move(allowed)), m_unresolved(std::move(unresolved)) {}

  // True when written.
  QCoro::Task<bool> write(Write writing, Success success, QString failurePrefix) const {
    using Work = ScreenController::Work;
    if (!m_allowed() || m_runner.isBusyWith(Work::Writing) || m_lists.isBusyWith(Work::Writing)) co_return false;
    // GCC 12: closures and job named first.
    std::function<QCoro::Task<void>()> operation = [this, writing = std::move(writing), success = std::move(success)] {
      return announce(writing, success);
    };
    QCoro::Task<bool> running =
        m_runner.run(std::move(operation), ScreenController::FailureText::orRefusal(std::move(failurePrefix)));
    co_return co_await std::move(running);
  }

 private:
  using Tone = ControllerMessages::Tone;

  QCoro::Task<void> announce(Write writing, Success success) const {
    const AliveGuard self = m_runner.alive();
    // GCC 12: named first.
    QCoro::Task<Written> stored = writing();
    const Written written = co_await std::move(stored);
    if (!self) co_return;
    if (!written.unresolvedProducts.isEmpty())
      m_runner.show(QStringLiteral("تنبيه"), m_unresolved + written.unresolvedProducts.join(QStringLiteral("، ")),
                    Tone::Warning);
    co_await m_lists.reloadsSettled();
    if (self) m_runner.show(QStringLiteral("نجاح"), success(written), Tone::Success);
  }

  ScreenController& m_runner;
  ScreenController& m_lists;
  std::function<bool()> m_allowed;
  QString m_unresolved;
};
