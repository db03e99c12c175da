// The question before a take that was never saved is given up: Save...,
// Discard or Cancel, in an application-modal box. Tests give a scripted
// answer instead, so no test ever waits on a real box.
#pragma once

#include <QString>
#include <functional>

enum class SaveAnswer { kSave, kDiscard, kCancel };

// Shows the question (one short sentence) and its explanation and waits for
// the answer; Escape and the window's close button answer Cancel.
SaveAnswer AskToSaveFirst(const QString& question, const QString& explanation);
// Replaces the box; the function receives what the box would show. An empty
// function brings the real box back.
void SetSaveQuestionScript(std::function<SaveAnswer(const QString&, const QString&)> script);
