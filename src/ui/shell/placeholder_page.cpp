#include "ui/shell/placeholder_page.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace norvale {

PlaceholderPage::PlaceholderPage(const QString& title, const QString& accent, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    auto* heading = new QLabel(title, this);
    // The object names and the accent property give style sheets something to select on; the
    // accent string is stored exactly as passed.
    heading->setObjectName(u"pageHeading"_s);
    heading->setProperty("accent", accent);
    auto* note = new QLabel(u"This page is not available yet in this version of Norvale."_s, this);
    note->setObjectName(u"pageSubheading"_s);
    note->setWordWrap(true);
    layout->addWidget(heading);
    layout->addWidget(note);
    layout->addStretch(1);
}

} // namespace norvale
