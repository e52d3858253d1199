/*
 * Shows a modal warning box whose text is never read as markup.
 */
#include "common/plain_warning.h"

#include <QMessageBox>

void show_plain_warning(const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
