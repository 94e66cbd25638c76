#pragma once

#include <QCoreApplication>

// kelo's own words outside its classes, in the catalogue's context "kelo": English sources, translated into the
// language kelo speaks.
class Kelo {
    Q_DECLARE_TR_FUNCTIONS(kelo)
};
