#pragma once

#include "samplebackend/SampleBackend.h"

#include <QString>

// The back end's web pages: a titled HTML page that also tells whether the login cookie and
// the app's identification came with the request.
namespace BackendWebPage {
BackendFile page(const QString &title, const QString &body, const BackendRequest &request);
} // namespace BackendWebPage
