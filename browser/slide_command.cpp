/*
 * Starts the modal slide show at the strip's first thumbnail, with its scroll bar numbering slides
 * from 1 to the thumbnail count.
 */
#include "browser/frm_main.h"
#include "slideshow/frm_slide.h"
#include "toolkit/image.h"

#include <QScrollBar>

void TfrmMain::mnuSlideOpenClick(QObject* /*sender*/) {
    const TImage* first = Strip.Thumb(0);
    // An empty strip opens nothing.
    if (!first)
        return;
    frmSlide->imgSlide->SetPicture(first->Picture());
    frmSlide->SetCaption(first->Hint());
    frmSlide->scbSlide->setMinimum(1);
    frmSlide->scbSlide->setMaximum(Strip.intThumbCount);
    frmSlide->scbSlide->setValue(1);
    frmSlide->PrefetchAfter(1);
    frmSlide->ShowModal();
}
