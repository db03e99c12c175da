// The question at start-up when the last run ended during a take without
// finishing it (a crash, a kill, a power loss): Recover or Discard, in an
// application-modal box. Tests give a scripted answer instead.
#pragma once

#include <QString>
#include <functional>

enum class RecoveryAnswer { kRecover, kDiscard };

// Shows the question and its explanation and waits for the answer; Escape
// and the window's close button answer Recover, which loses nothing.
RecoveryAnswer AskToRecoverTake(const QString& question, const QString& explanation);
// Replaces the box; the function receives what the box would show. An empty
// function brings the real box back.
void SetRecoveryQuestionScript(std::function<RecoveryAnswer(const QString&, const QString&)> script);
