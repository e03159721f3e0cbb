/*
 * Evaluates site() during module setup and exposes the text as SITE.
 */
#include "bind/module.hpp"
#include "homepage/site.hpp"

OX_MODULE(homepage, m) { m.attr("SITE") = homepage::site(); }
