#pragma once

#include <QLoggingCategory>

// Log lines of the local tables ("exh.store"); never carries row contents.
Q_DECLARE_LOGGING_CATEGORY(lcTableStore)
