#pragma once

#include "platform/widgets/ViewController.h"

// The lectures page ("名人讲堂"): its title over the page grey, nothing else yet.
class KIVLessonsRootViewController : public ViewController
{
public:
    explicit KIVLessonsRootViewController(QWidget *parent = nullptr);

protected:
    void viewDidLoad() override;
};
