// placeholder until the planner core lands
