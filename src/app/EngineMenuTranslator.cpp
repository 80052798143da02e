/*
 * Gives Qt the Japanese text for the engine's context menu items and declines everything else.
 */
#include "app/EngineMenuTranslator.h"

#include <cstring>

#include "app/core/EngineMenuJapanese.h"

QString EngineMenuTranslator::translate(const char* context, const char* sourceText, const char*,
                                        int) const {
    if (!context || !sourceText || std::strcmp(context, "RenderViewContextMenuQt") != 0)
        return {};
    const auto japanese = orbisk::app::JapaneseEngineMenuText(sourceText);
    // A null string makes Qt go on to the next translator or the source text.
    if (!japanese)
        return {};
    return QString::fromUtf8(japanese->data(), static_cast<qsizetype>(japanese->size()));
}
