/* Larkspan main window skin. Controls sit at fixed pixel positions, so borders
   stay 1px and paddings small: text must still fit the original sizes. */

#Form1 {
    background-color: #eef2f6;
    color: #1e2a36;
}

QPushButton {
    color: #1e2a36;
    border: 1px solid #8d9db1;
    border-radius: 3px;
    padding: 0px 4px;
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1,
                                      stop:0 #fdfeff, stop:1 #dfe6ef);
}
QPushButton:hover {
    border-color: #3d7fc6;
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1,
                                      stop:0 #ffffff, stop:1 #e4eefa);
}
QPushButton:pressed {
    background-color: #cddcee;
}
QPushButton:focus {
    border-color: #2f6db3;
}
QPushButton:disabled {
    color: #939da8;
    border-color: #c3cbd5;
    background-color: #eceff3;
}

#ListView1 {
    color: #1e2a36;
    background-color: #ffffff;
    alternate-background-color: #f5f8fb;
    border: 1px solid #9aa9ba;
    selection-background-color: #cfe2f7;
    selection-color: #102030;
}
#ListView1 QHeaderView::section {
    color: #1e2a36;
    padding: 1px 4px;
    border: none;
    border-right: 1px solid #c6d0db;
    border-bottom: 1px solid #aebccb;
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1,
                                      stop:0 #fbfcfd, stop:1 #e6ebf1);
}

#ProgressBar1 {
    color: #1e2a36;
    background-color: #ffffff;
    border: 1px solid #9aa9ba;
    border-radius: 3px;
    text-align: center;
}
#ProgressBar1::chunk {
    border-radius: 2px;
    background-color: qlineargradient(x1:0, y1:0, x2:1, y2:0,
                                      stop:0 #4fc0bb, stop:1 #3d86d6);
}

#Frame3 {
    color: #1e2a36;
    background-color: #f6f8fb;
    border: 1px solid #b3bfcc;
    border-radius: 4px;
    margin-top: 7px; /* the title sits on the top edge; children keep their places */
}
#Frame3::title {
    subcontrol-origin: margin;
    subcontrol-position: top left;
    left: 8px;
    padding: 0px 3px;
    color: #24507f;
}

#Frame4 {
    color: #1e2a36;
    background-color: #ffffff;
    border: 1px solid #c5cfda;
    border-radius: 3px;
    margin: 0px;
}

#Text1 {
    color: #1e2a36;
    background-color: #ffffff;
    border: 1px solid #9aa9ba;
    border-radius: 2px;
    padding: 0px 2px;
    selection-background-color: #3d7fc6;
    selection-color: #ffffff;
}
#Text1:focus {
    border-color: #2f6db3;
}
#Text1:disabled {
    color: #939da8;
    background-color: #f1f3f6;
}

QRadioButton {
    color: #1e2a36;
    spacing: 5px;
    background: transparent;
}
QRadioButton:disabled {
    color: #939da8;
}
QRadioButton::indicator {
    width: 11px;
    height: 11px;
    border: 1px solid #7d8ea3;
    border-radius: 6px;
    background-color: #ffffff;
}
QRadioButton::indicator:hover {
    border-color: #3d7fc6;
}
QRadioButton::indicator:checked {
    background-color: qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5,
                                      stop:0 #2f6db3, stop:0.5 #2f6db3,
                                      stop:0.62 #ffffff, stop:1 #ffffff);
}

QToolTip {
    color: #1e2a36;
    background-color: #fffbe6;
    border: 1px solid #b9ad7a;
    padding: 1px 3px;
}
