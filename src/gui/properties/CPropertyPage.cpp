/*
 * Builds a page's controls, title and size from its dialog template, and runs the page's own setup
 * on its first show only.
 */
#include "gui/properties/CPropertyPage.h"

#include "res/ResourceModule.h"

CPropertyPage::CPropertyPage(Platform& platform, int templateId, QWidget* parent)
    : QWidget(parent), m_platform(platform)
{
    if (const DialogTemplate* t = FindDialog(templateId)) {
        DialogBuilder builder(*t);
        m_hasTemplate = true;
        m_title = QString::fromStdString(t->caption);
        m_controls = builder.buildControls(this);
        setMinimumSize(builder.clientSize());
        resize(builder.clientSize());
    }
}

void CPropertyPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        // Later shows skip this, so edits kept while switching tabs are not overwritten by reading
        // the settings again.
        OnInitDialog();
    }
}
