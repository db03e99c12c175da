// The offer of something found that the user may take or leave, such as the
// table that lies beside an opened sound file: Open or Not Now, in an
// application-modal box. Tests give a scripted answer instead.
#pragma once

#include <QString>

#include <functional>

// Shows the question and its explanation and waits; true for Open. Escape
// and the window's close button answer Not Now, which changes nothing.
bool AskToOpenOffered(const QString& question, const QString& explanation);

// Replaces the box; the function receives what the box would show. An empty
// function brings the real box back.
void SetOfferQuestionScript(std::function<bool(const QString&, const QString&)> script);
