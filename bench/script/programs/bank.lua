-- Lua strings are immutable, so the same file is built the way Lua builds text: pieces in a
-- table joined once.
local parts = {}
for i = 1, 300000 do
  local campo = tostring(i)
  parts[#parts+1] = campo .. ';'
  parts[#parts+1] = 'CLIENTE ' .. campo .. ';'
  parts[#parts+1] = tostring(i % 97) .. ';' .. 'S' .. ';'
  parts[#parts+1] = '\n'
end
local s = table.concat(parts)
local n = 0
for i = 1, #s do if s:byte(i) == 59 then n = n + 1 end end
print(#s, n)
