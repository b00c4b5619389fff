local f
local function fib(n) if n < 2 then return n else return f(n-1) + f(n-2) end end
f = fib
print(f(30))
