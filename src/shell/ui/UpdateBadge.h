#pragma once

#include <QPushButton>

namespace kolibra {

class ExternalLinks;
class Translator;
class UpdateStatus;

/** "New version available!" in the file information bar while a newer release is known; opens its download.
 */
class UpdateBadge : public QPushButton {
    Q_OBJECT

public:
    UpdateBadge(UpdateStatus& updates, ExternalLinks& links, const Translator& translator,
                QWidget* parent = nullptr);

    void refresh();

private:
    UpdateStatus& m_updates;
    const Translator& m_translator;
};

} // namespace kolibra
