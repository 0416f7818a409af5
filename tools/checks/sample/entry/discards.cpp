// What tools/checks/discarded_writes.sh must refuse (its own test feeds it
// this folder; never compiled).
void drop(Area& area, Area* other) {
  (void)area.put("DESCR", Value("x"));
  static_cast<void>(other->unlock());
  std::ignore = area.commit();
  (void)write_row(ctx, list, {{"SELEC", "N"}});
}
