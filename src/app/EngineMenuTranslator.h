#pragma once

#include <QTranslator>

// Japanese for the items of a page's context menu, which the engine names through Qt's
// translation under a context of its own.
class EngineMenuTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override { return false; }
};
